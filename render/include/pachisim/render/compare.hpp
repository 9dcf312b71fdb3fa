// The outputs of a comparison of A and B: the text a player reads (both
// sides, the difference with its interval and which side is better), CSV
// with one row a run, JSON with everything exact, and the histogram of the
// runs' differences.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "pachisim/analysis/compare.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/svg.hpp"

namespace pachisim::render {

std::string compareText(const analysis::CompareResult& compare, Language language);

// run, seed, aDailyNetGain, bDailyNetGain, difference; one row per run.
std::string compareCsv(const analysis::CompareResult& compare);

// {"seed", "runs", "vs", "a", "b", "difference", "sameSpins", "runResults"}.
std::string compareJson(const analysis::CompareResult& compare);
// The same document as JSON, for an answer that holds it.
nlohmann::ordered_json compareDocument(const analysis::CompareResult& compare);

// How the runs' differences b_r - a_r spread, with 0, their mean and its
// +-2 standard error interval marked, drawn for `width` (svg.hpp).
// How the chart names B's changes: as the command line's NAME=VALUE, or
// as the page's field labels with their texts ("回転率 21").
enum class ChangeNames { Options, Labels };
std::string comparePlotSvg(const analysis::CompareResult& compare, Language language,
                           ChangeNames names = ChangeNames::Options);
std::string comparePlotSvg(const analysis::CompareResult& compare, Language language, ChangeNames names, int width);

}  // namespace pachisim::render
