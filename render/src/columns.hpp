// The columns of the day table, shared by the text, CSV and JSON renderers:
// the heading a person reads, the key a script reads, and the day's value.
#pragma once

#include <array>

#include "pachisim/run.hpp"

namespace pachisim::render::detail {

struct DayColumn {
    const char* heading;
    const char* key;
    double (*value)(const DayReport&, double cumulative);
};

inline constexpr std::array<DayColumn, 9> dayColumns = {{
    {"day", "day", [](const DayReport& d, double) { return static_cast<double>(d.day); }},
    {"spins", "spins", [](const DayReport& d, double) { return d.spins; }},
    {"first hits", "firstHits", [](const DayReport& d, double) { return d.firstHits; }},
    {"longest chain", "longestChain", [](const DayReport& d, double) { return d.longestChain; }},
    {"ball balance", "ballBalance", [](const DayReport& d, double) { return d.outcome.ballBalance; }},
    {"lowest balance", "lowestBalance", [](const DayReport& d, double) { return d.outcome.lowestBalance; }},
    {"investment", "dayInvestment", [](const DayReport& d, double) { return d.outcome.dayInvestment; }},
    {"net gain", "dayNetGain", [](const DayReport& d, double) { return d.outcome.dayNetGain; }},
    {"cumulative", "cumulativeNetGain", [](const DayReport&, double c) { return c; }},
}};

}  // namespace pachisim::render::detail
