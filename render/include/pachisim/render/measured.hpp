// The outputs of a measured spin rate: the text a player reads (the
// posterior, the chance of beating the break-even, the expected result and
// how much more to count), a one-row CSV for a log of counts, JSON with
// everything exact, and the posterior density with the break-even.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "pachisim/analysis/measured.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/svg.hpp"

namespace pachisim::render {

std::string measuredText(const analysis::MeasuredResult& measured, Language language);

// A header line and one row: the counts, the posterior figures, the
// break-even and what follows from it (empty cells for what is missing).
std::string measuredCsv(const analysis::MeasuredResult& measured);

// {"spins", "yen", "balls", "spinRate", "breakEven", "aboveBreakEven", ...}.
std::string measuredJson(const analysis::MeasuredResult& measured);
// The same document as JSON, for an answer that holds it.
nlohmann::ordered_json measuredDocument(const analysis::MeasuredResult& measured);

// The posterior density of the spin rate, its 95 % interval and median,
// and the break-even with the probability above it, drawn for `width` (svg.hpp).
std::string measuredPlotSvg(const analysis::MeasuredResult& measured, Language language);
// The chance of beating the border as the text writes it ("76.0 %",
// "below 0.1 %", "above 99.9 %"), or "" without a border.
std::string aboveBreakEvenText(const analysis::MeasuredResult& measured, Language language);
std::string measuredPlotSvg(const analysis::MeasuredResult& measured, Language language, int width);

}  // namespace pachisim::render
