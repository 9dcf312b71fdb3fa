// What the page asks of the engine and the analysis library: one entry,
// a request as JSON text in and its answer as JSON text out. The same
// functions serve the WebAssembly modules (exports.cpp) and the native
// helper that the page's tests compare the modules with, so both give the
// same bytes for the same request.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "pachisim/analysis/registry.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::web {

// The most parts a request's runs are split into (the page's workers).
inline constexpr std::int64_t maxParts = 64;

// Told the runs done and the runs in all after each run.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// The page's one entry. A request is the registry's: {"question": NAME,
// KEY: TEXT, ...}, read by analysis::readRequest by the command line's rules
// (registryJson lists every question's keys), with the page's own members:
//   "chartWidth": the width in CSS px of the page's chart boxes, whole
//     digits, held to render::narrowestPlot..render::plotWidth (none or
//     anything else: render::plotWidth); the plots are always drawn for a
//     page (texts of at least 11 px, the legend below);
//   "machineJson": the machine-sheet form's machine, its JSON text
//     (machineFromJson), played as the machine named "sheet";
//   "part", "parts": see below.
// {"about": "machines"} answers the built-in machines and their figures
// (the form itself, its labels, defaults and limits, is made at build time
// from the registry and the catalogue).
//
// The answer is {"report": the bytes of `pachisim NAME --format=json` for
// the same inputs, then what the page shows besides, drawn by the render
// layer: "svgJa", "svgEn" (the question's plot in each language), "texts",
// the figures as the page shows them (days: the expected results with their
// errors, the deepest drawdown and the share of winning days; sweep: the
// border table's cells and the border's texts; risk: the cash needed and
// the bankrolls in yen; compare: the difference in yen; measured: the rates
// and the border; table: each cell's texts and the spin rate), and
// "shares" (risk: each bankroll's ruin, measured: the chance above the
// break-even, in each language)}; the page does no arithmetic of its own. A refused request answers render::errorJson's error, with
// the command line's key and words; a machine the machine-sheet form gave
// that cannot be read, {"error":{"kind":"machineField",...}} (machineFromJson).
//
// A risk request with "part" k and "parts" n (texts) plays only runs
// k * runs / n to (k + 1) * runs / n - 1 (rounded down): its answer is ""
// and the runs' money goes to `part` as bytes (each run's cumulative net
// gains, then its cash needed, day by day, as doubles), or the answer is
// the request's error, as the whole request would give it.
std::string answerJson(std::string_view request, const Progress& progress = {}, std::string* part = nullptr);

// The answer of a split request (without "part" and "parts") from the
// bytes of all its parts one after the other: byte for byte the answer of
// the whole request, for any split.
std::string mergeJson(std::string_view request, std::string_view parts);

// A machine given in JSON with exactly the keys and nesting of its file,
// as the page's machine-sheet form writes it: the compiled machine (alive
// until the next call) and no error, or no machine and the error
// {"error":{"kind":"machineField","key":KEY,"messageKey","messageJa",
// "messageEn"}}, KEY the path of the key at fault (such as
// "normal-outcome[2].share", empty for the whole text) and the problem
// worded in each language as --machine=FILE words it after the file.
struct MachineAnswer {
    const Machine* machine = nullptr;
    std::string error;
};
MachineAnswer machineFromJson(std::string_view json);

}  // namespace pachisim::web
