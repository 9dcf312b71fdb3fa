// The columns of the day table, shared by the text, CSV and JSON renderers:
// the catalogue key of the heading a person reads, the key a script reads,
// the day's value, and whether it is a count (written as a whole number in
// JSON: spins, first hits and chains are whole numbers held as doubles).
#pragma once

#include <array>

#include "pachisim/run.hpp"

namespace pachisim::render::detail {

struct DayColumn {
    const char* heading;  // catalogue key
    const char* key;
    double (*value)(const DayReport&, double cumulative);
    bool count = false;
};

inline constexpr std::array<DayColumn, 9> dayColumns = {{
    {"text.day.day", "day", [](const DayReport& d, double) { return static_cast<double>(d.day); }, true},
    {"text.day.spins", "spins", [](const DayReport& d, double) { return d.spins; }, true},
    {"text.day.firstHits", "firstHits", [](const DayReport& d, double) { return d.firstHits; }, true},
    {"text.day.longestChain", "longestChain", [](const DayReport& d, double) { return d.longestChain; }, true},
    {"text.day.ballBalance", "ballBalance", [](const DayReport& d, double) { return d.outcome.ballBalance; }},
    {"text.day.lowestBalance", "lowestBalance", [](const DayReport& d, double) { return d.outcome.lowestBalance; }},
    {"text.day.investment", "dayInvestment", [](const DayReport& d, double) { return d.outcome.dayInvestment; }},
    {"text.day.netGain", "dayNetGain", [](const DayReport& d, double) { return d.outcome.dayNetGain; }},
    {"text.day.cumulative", "cumulativeNetGain", [](const DayReport&, double c) { return c; }},
}};

}  // namespace pachisim::render::detail
