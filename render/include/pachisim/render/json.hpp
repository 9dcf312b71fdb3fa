// JSON for scripts: every value exact (the double itself), an infinity as
// the string "Infinity" or "-Infinity", a negative zero as 0.0, keys in a
// fixed order; every double of every document goes through jsonNumber.
// Each document ends with a newline.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/machine_description.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim::render {

// A double as JSON: a number (0.0 for either zero), the string
// "Infinity"/"-Infinity", or null for a NaN.
nlohmann::ordered_json jsonNumber(double value);

// The eight conditions under their JSON keys.
nlohmann::ordered_json parametersJson(const RunParameters& parameters);

// The six figures under their JSON keys.
nlohmann::ordered_json resultsJson(const RunResults& results);

// A machine description with exactly the keys and nesting of its file.
nlohmann::ordered_json machineJson(const MachineDescription& description);

// A document as the commands print it: indented by two, with a final newline.
std::string documentText(const nlohmann::ordered_json& document);

// {"seed", "parameters", "results"} of one run.
std::string runJson(std::uint32_t seed, const RunParameters& parameters, const RunResults& results);

// {"seed", "parameters", "days", "summary"} of the days analysis.
std::string daysJson(const analysis::DaysReport& report);

// {"seed", "runs", "vary", "parameters", "grid", "breakEven"} of a sweep.
std::string sweepJson(const analysis::SweepResult& sweep);

}  // namespace pachisim::render
