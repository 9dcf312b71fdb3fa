// The multi-day run and its reduction to six figures.

#include "pachisim/run.hpp"

#include <cmath>
#include <limits>

namespace pachisim {

// Days run one after another on a shared tally, which is reduced to integers at the end.
// simulateDay receives the tally first and can update its hit and payout totals; this step then
// folds in the finished day's investment and net gain.
void recordDay(RunTally& tally, const DayOutcome& outcome) {
    if (outcome.dayNetGain > tally.bestWin) tally.bestWin = outcome.dayNetGain;
    if (outcome.dayInvestment > tally.maxInvestment) tally.maxInvestment = outcome.dayInvestment;
    tally.sumInvestment += outcome.dayInvestment;
    tally.sumNetGain += outcome.dayNetGain;
}

std::int32_t truncateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Casting an out-of-range double is undefined, so such values clamp first. The bounds allow
    // for truncation toward zero: 2147483647.9 still fits, as does -2147483648.5, which becomes
    // -2147483648.
    if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

RunResults summarizeRun(const RunTally& tally, std::int32_t dayCount) {
    const double days = static_cast<double>(dayCount);
    RunResults r;
    r.longestChain = truncateToInt32(tally.longestChain);
    // A run without first hits reports 0 instead of dividing by zero.
    r.averagePayout = tally.firstHits == 0 ? 0 : truncateToInt32(tally.totalPayoutBalls / tally.firstHits);
    r.bestWin = truncateToInt32(tally.bestWin);
    r.averageInvestment = truncateToInt32(tally.sumInvestment / days);
    r.maxInvestment = truncateToInt32(tally.maxInvestment);
    r.averageNetGain = truncateToInt32(tally.sumNetGain / days);
    return r;
}

RunTally referencePlayRun(const RunParameters& parameters, RandomSource& source, const DayObserver& observer) {
    RunTally tally;
    // Declared outside the loop, so the same object passes from day to day.
    MachineState state;
    for (std::int32_t day = 0; day < parameters.dayCount;) {
        ++day;
        // The tally's count is cumulative, so the day's own is a difference: 7 before and 10 after
        // reports 3.
        const double firstHitsBefore = tally.firstHits;
        const DayOutcome outcome = simulateDay(parameters, source, tally, state);
        recordDay(tally, outcome);
        if (observer) {
            observer(DayReport{day, state.daySpins, tally.firstHits - firstHitsBefore,
                               state.dayLongestChain, outcome});
        }
    }
    return tally;
}

RunResults referenceRunSimulation(const RunParameters& parameters, RandomSource& source) {
    return summarizeRun(referencePlayRun(parameters, source), parameters.dayCount);
}

}  // namespace pachisim
