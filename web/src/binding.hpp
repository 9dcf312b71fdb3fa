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

#include "pachisim/parameters.hpp"

namespace pachisim::web {

// The longest text a request may give, in bytes of UTF-8: a longer one is
// refused before any rule reads it. The page's inputs take at most
// maxTextCharacters characters (their maxlength), which always fit: a
// UTF-16 unit is at most 3 bytes of UTF-8.
inline constexpr std::size_t maxTextBytes = 4096;
inline constexpr std::size_t maxTextCharacters = 1000;
static_assert(3 * maxTextCharacters <= maxTextBytes);

// The most parts a request's runs are split into (the page's workers).
inline constexpr std::int64_t maxParts = 64;

// Told the runs done and the runs in all after each run.
using Progress = std::function<void(std::int64_t done, std::int64_t total)>;

// The page's one entry. A request is one JSON object:
//   "kind": "run", "sweep", "risk", "compare", "compareSides", "measured",
//     "table", "machines" (the built-in machines and their figures) or
//     "catalogue" (the engine's labels, units, default texts, rule
//     messages and limits);
//   "machine": the built-in machine played, by id or name (none: ミラクシオ),
//     or "machineJson": the machine itself, its JSON text (machineFromJson);
//   "conditions": {KEY: text} for the eight conditions by their JSON keys
//     (a missing one keeps its default text); "conditionsB" likewise for B
//     of compareSides (B plays A's days);
//   "balls" ("ballsB" for B): N balls for 100 yen in place of the exchange
//     rate, read by the command line's rule (--balls-per-100-yen);
//   the kind's own texts: "seed" (every kind that plays), "runs", and
//     "from", "to", "step" (sweep), "bankrolls" (risk), "changes" (compare:
//     NAME=VALUE, one a line), "spins", "yen", "breakEven" (measured);
//   "chartWidth": the width in CSS px of the page's chart boxes, whole
//     digits, held to render::narrowestPlot..render::plotWidth (none or
//     anything else: render::plotWidth); the charts are always drawn for a
//     page (texts of at least 11 px, the legend below), never as the
//     command line's picture.
// Every value is a text, read by the engine's rules. The answer is one JSON
// object; a request that cannot be played gives {"error":{...}}: a broken
// field rule {"kind":"rule","field":KEY,"rule":I,"message":...} with the
// form's message of the first broken rule ("side":"b" for B's), a bad seed
// {"kind":"seed"} with its usage error's key, arguments and words (seeds
// and run counts are read by the command line's whole-number rule), an unknown machine {"kind":"machine"}, another bad
// request {"kind":"usage","message":...} with "key", "arguments",
// "messageJa" and "messageEn" when the message has a catalogue key.
//
// The answers: run {"seed","days","results":{the six figures},"tally",
// "summary","check":digest of every day,"svg","svgJa"}; sweep {"seed",
// "runs","days","grid":[...],"breakEven":{...} or null,"svg","svgJa"};
// risk, compare, compareSides and measured {"report":the command line's
// --format=json for the same request,"svgJa","svgEn"}; table {"report",
// "texts":[for each row, for each cell the command's texts]}. On another
// machine than ミラクシオ, the run's answer and each report begin with
// "machine", its description, as the command line's --machine gives it.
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

// A built-in machine by its id or its name, or none for any other text.
// The machine lives until the program ends.
const Machine* builtinMachineNamed(std::string_view name);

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
