// The days analysis: one run, its days and their summary.

#include "pachisim/analysis/days.hpp"

#include <algorithm>

#include "pachisim/simulation.hpp"

namespace pachisim::analysis {

// Plays one seeded run and condenses its days into a summary. analyzeDays collects the day
// reports, forms running totals from their net gains and hands both to summarizeDays with the
// run's tally. The reports and totals must stay in day order, because the drawdown depends on it,
// while the percentiles need ascending values and so use a sorted copy of the gains. The means
// divide by the day count and play hours of the parameters, which must match the run.
DaysSummary summarizeDays(const std::vector<DayReport>& days, const std::vector<double>& cumulative,
                          const RunTally& tally, const RunParameters& parameters) {
    DaysSummary s;
    s.results = summarizeRun(tally, parameters.dayCount);
    std::vector<double> gains;
    gains.reserve(days.size());
    for (const DayReport& d : days) {
        // A worstDay of 0 means that no day has been taken yet, so the first is accepted whatever
        // its gain. The strict comparison keeps the earliest of equally bad days.
        if (s.worstDay == 0 || d.outcome.dayNetGain < s.worstNetGain) {
            s.worstDay = d.day;
            s.worstNetGain = d.outcome.dayNetGain;
        }
        if (d.outcome.dayNetGain > 0) ++s.winningDays;
        gains.push_back(d.outcome.dayNetGain);
    }
    const double dayCount = static_cast<double>(parameters.dayCount);
    s.winningShare = s.winningDays / dayCount;
    std::sort(gains.begin(), gains.end());
    for (std::size_t k = 0; k < dayPercentiles.size(); ++k) s.percentiles[k] = percentile(gains, dayPercentiles[k]);
    s.drawdown = deepestDrawdown(cumulative);
    s.meanNetGain = tally.sumNetGain / dayCount;
    s.hourly = s.meanNetGain / parameters.playHours;
    return s;
}

DaysReport analyzeDays(const RunParameters& parameters, std::uint32_t seed) {
    DaysReport report;
    report.parameters = parameters;
    report.seed = seed;
    RandomSource source;
    source.seed(seed);
    report.days.reserve(static_cast<std::size_t>(parameters.dayCount));
    report.tally = simulateRun(parameters, source, [&](const DayReport& d) { report.days.push_back(d); });
    std::vector<double> gains;
    gains.reserve(report.days.size());
    for (const DayReport& d : report.days) gains.push_back(d.outcome.dayNetGain);
    report.cumulative = cumulativeSums(gains);
    report.summary = summarizeDays(report.days, report.cumulative, report.tally, parameters);
    return report;
}

}  // namespace pachisim::analysis
