// One seeded run shown day by day: every day's report, the cumulative net
// gain, and a summary of the six figures, the worst day, the share of
// winning days, percentiles of the daily net gain, the deepest drawdown and
// the expected daily and hourly results.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "pachisim/analysis/statistics.hpp"
#include "pachisim/run.hpp"

namespace pachisim::analysis {

// The percentiles of the daily net gain that the summary gives.
inline constexpr std::array<int, 5> dayPercentiles = {5, 25, 50, 75, 95};

struct DaysSummary {
    RunResults results;
    std::int32_t worstDay = 0;  // first day with the lowest net gain
    double worstNetGain = 0;
    std::int32_t winningDays = 0;  // days with a net gain above 0
    double winningShare = 0;
    std::array<double, dayPercentiles.size()> percentiles{};
    Drawdown drawdown;
    double meanNetGain = 0;  // sumNetGain / dayCount, not truncated
    double hourly = 0;       // meanNetGain / playHours
};

struct DaysReport {
    RunParameters parameters;
    std::uint32_t seed = 0;
    std::vector<DayReport> days;     // in day order
    std::vector<double> cumulative;  // element k: total net gain after day k + 1
    RunTally tally;
    DaysSummary summary;
};

// Plays validated `parameters` from `seed` exactly as the front ends' run
// does (same figures) and summarises it.
DaysReport analyzeDays(const RunParameters& parameters, std::uint32_t seed);

// The summary of days already played; `days` in day order, `cumulative` their running sums.
DaysSummary summarizeDays(const std::vector<DayReport>& days, const std::vector<double>& cumulative,
                          const RunTally& tally, const RunParameters& parameters);

}  // namespace pachisim::analysis
