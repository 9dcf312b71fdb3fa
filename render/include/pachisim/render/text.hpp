// The text outputs a person reads: the conditions with the form's labels,
// the six figures, the day table with its summary, and the sweep's tables
// with the break-even sentence, in Japanese or English (the catalogue's
// texts; the form's labels and units are the same in both). Amounts are
// rounded for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/run.hpp"

namespace pachisim::render {

// The parameter block: label, value, unit (in English with the condition's
// English name beside it); the field `variedField` (0-7), if any, shows
// the catalogue's `variedKey` ("varied") in place of its value and unit.
std::string parametersText(const RunParameters& parameters, Language language, int variedField = -1,
                           std::string_view variedKey = "text.varied");

// The six figures with the form's labels and units; in English, each with
// its English name beside it.
std::string resultsText(const RunResults& results, Language language);

// The glossary's name of condition `field` (0-7) or figure `figure` (0-5):
// "spin rate", "longest chain" in English, the player's term in Japanese.
std::string conditionName(std::size_t field, Language language);
std::string figureName(std::size_t figure, Language language);

// The form's message of broken rule `rule` (0-7), exactly as the form shows
// it; in English followed on the same line by its reading,
// "回転率：１５より大きい数字を半角で入力してください (spin rate: a number above 15)".
std::string ruleText(int rule, Language language);

// `text` with each form's rule message in it read as ruleText does.
std::string withRuleReadings(const std::string& text, Language language);

// The heading of a one-run output: days, seed, and the parameter block.
std::string runHeading(const RunParameters& parameters, std::uint32_t seed, Language language);

// `pachisim run`: heading and figures.
std::string runText(std::uint32_t seed, const RunParameters& parameters, const RunResults& results,
                    Language language);

// `pachisim days`: heading, the day table and the summary.
std::string daysText(const analysis::DaysReport& report, Language language);

// `pachisim sweep`: what was swept, the per-value tables and the break-even.
std::string sweepText(const analysis::SweepResult& sweep, Language language);

// The cells of the sweep table's row for value `value` as sweepText writes
// them: the value, the mean daily net gain, its standard error, the hourly
// result, p5, p50 and p95 ("-" where too few runs), and the share of runs ahead.
std::vector<std::string> sweepRowTexts(const analysis::SweepResult& sweep, std::size_t value, Language language);

// The break-even value with the grid's decimals plus two ("17.735").
std::string breakEvenValueText(const analysis::SweepResult& sweep, double value);

// "19.10 to 19.45"; an end at the edge of the grid may lie beyond it.
std::string breakEvenIntervalText(const analysis::SweepResult& sweep, const analysis::BreakEven& breakEven,
                                  Language language);

}  // namespace pachisim::render
