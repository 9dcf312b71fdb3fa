// CSV for spreadsheets: a header line of keys and one row per day or per
// grid value, every value exact (the shortest text that reads back as the
// same double; a negative zero is written 0, an infinity inf).
#pragma once

#include <string>

#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/sweep.hpp"

namespace pachisim::render {

std::string daysCsv(const analysis::DaysReport& report);
std::string sweepCsv(const analysis::SweepResult& sweep);

}  // namespace pachisim::render
