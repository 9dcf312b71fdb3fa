// What the page asks of the engine, as text in and JSON text out: the same
// functions serve the WebAssembly modules (exports.cpp) and the native
// helper that the page's tests compare them with.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "pachisim/parameters.hpp"

namespace pachisim::web {

// The seed rule of the page and the command line: a whole number from 0 to
// 4294967295 in plain digits, at most 10 of them; surrounding white space
// is ignored. False when `text` breaks it.
bool parseSeedText(std::string_view text, std::uint32_t& seed);

// One seeded run of the eight field texts on the fast path.
// Valid: {"seed":N,"results":{the six figures},"tally":{the seven sums},
// "check":"..."}, where check is a digest of every day report and of the
// source's final state, so that two builds can be compared cheaply.
// A broken field rule: {"error":{"field":"KEY","rule":I,"message":"..."}}, the
// first broken rule with the form's message. A bad seed text:
// {"error":{"field":"seed"}}. Fields are judged before the seed.
// `progress`, when set, is told the days done and the days in all after
// each day.
using Progress = std::function<void(int done, int total)>;
std::string runJson(const ParameterTexts& texts, std::string_view seedText, const Progress& progress = {});

// The JSON keys of the eight fields in field order, as in `run`'s output.
std::string_view parameterKey(int field);

}  // namespace pachisim::web
