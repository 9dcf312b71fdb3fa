// The text outputs a person reads: the conditions with the form's labels,
// the six figures, the day table with its summary, and the sweep's tables
// with the break-even sentence, in Japanese or English (the catalogue's
// texts; the form's labels and units are the same in both). Amounts are
// rounded for reading.
#pragma once

#include <cstdint>
#include <string>

#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/run.hpp"

namespace pachisim::render {

// The parameter block: label, value, unit; the field `variedField` (0-7),
// if any, shows "varied" in place of its value.
std::string parametersText(const RunParameters& parameters, Language language, int variedField = -1);

// The six figures with the form's labels and units.
std::string resultsText(const RunResults& results);

// The heading of a one-run output: days, seed, and the parameter block.
std::string runHeading(const RunParameters& parameters, std::uint32_t seed, Language language);

// `pachisim run`: heading and figures.
std::string runText(std::uint32_t seed, const RunParameters& parameters, const RunResults& results,
                    Language language);

// `pachisim days`: heading, the day table and the summary.
std::string daysText(const analysis::DaysReport& report, Language language);

// `pachisim sweep`: what was swept, the per-value tables and the break-even.
std::string sweepText(const analysis::SweepResult& sweep, Language language);

// The break-even value with the grid's decimals plus two ("17.735").
std::string breakEvenValueText(const analysis::SweepResult& sweep, double value);

// "19.10 to 19.45"; an end at the edge of the grid may lie beyond it.
std::string breakEvenIntervalText(const analysis::SweepResult& sweep, const analysis::BreakEven& breakEven,
                                  Language language);

}  // namespace pachisim::render
