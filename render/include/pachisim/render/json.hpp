// JSON for scripts: every value exact (the double itself), an infinity as
// the string "Infinity" or "-Infinity", a NaN as null, a negative zero as
// 0.0, keys in a fixed order; every double of every document follows that
// one rule (jsonNumber), applied again by jsonText to whatever is written.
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

// The text of a JSON value with every number by the rule of jsonNumber,
// indented by `indent` (-1: on one line); bytes that are not UTF-8 become U+FFFD,
// and every control character (C0, DEL, C1) is a \u escape.
// Every JSON answer is written through it.
std::string jsonText(nlohmann::ordered_json value, int indent);

// A document as the commands print it: jsonText indented by two, with a final newline.
std::string documentText(const nlohmann::ordered_json& document);

// {"seed", "parameters", "results"} of one run.
std::string runJson(std::uint32_t seed, const RunParameters& parameters, const RunResults& results);

// {"seed", "parameters", "days", "summary"} of the days analysis.
std::string daysJson(const analysis::DaysReport& report);

// {"seed", "runs", "vary", "parameters", "grid", "breakEven"} of a sweep.
std::string sweepJson(const analysis::SweepResult& sweep);

}  // namespace pachisim::render
