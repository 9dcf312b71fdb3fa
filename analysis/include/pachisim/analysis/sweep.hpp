// The sweep: one decimal condition stepped over a grid, the same seeded
// runs at every grid value, and per value the mean daily net gain with its
// standard error, the hourly result, percentiles of the runs' average day,
// the share of runs ahead and the means of the six figures; then where the
// mean crosses 0 (the break-even value) with its +-2 standard error band.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "pachisim/analysis/executor.hpp"
#include "pachisim/analysis/grid.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/fields.hpp"

namespace pachisim::analysis {

// Limits that keep a sweep to minutes and its memory small.
inline constexpr std::int64_t maxSweepRuns = 100000;         // runs at each grid value
inline constexpr std::int64_t maxSweepTotalRuns = 1000000;   // runs at all grid values together
inline constexpr double maxSweepBudgetedSpins = 1e11;        // spin budgets of all days of all runs

// The sweep's memory, by the request alone: the results of every run
// (SweepRun, 40 bytes, at most maxSweepTotalRuns of them: 40 MB) and, while
// seeds are replayed, the day gains of the grid values being replayed at
// once, which together stay within maxReplayBytes whatever the number of
// threads: each item of work replays as many values as its share of
// maxReplayBytes holds (at least one), plus one seed's record per thread
// (under 1 MB for the largest run).
inline constexpr std::size_t maxReplayBytes = std::size_t{160} << 20;

// How many items the values of each seed are replayed in: enough to give
// `concurrency` threads work, and enough to keep the day gains of all items
// that run at once within maxReplayBytes.
std::size_t replayChunks(std::size_t values, std::size_t runs, std::int32_t days, std::size_t concurrency);

// The percentiles of the runs' average daily net gain at each value, each
// with its order-statistic interval or withheld with too few runs.
inline constexpr std::array<int, 3> runPercentiles = {5, 50, 95};

// The statistics of one grid value.
struct ValueStatistics {
    PooledMean daily;   // mean daily net gain over all days of all runs, and its standard error
    double hourly = 0;  // daily.mean / playHours
    std::array<QuantileEstimate, runPercentiles.size()> percentiles{};  // of the runs' average daily net gain
    std::int64_t aheadRuns = 0;  // runs whose net gain over all days is above 0
    double aheadShare = 0;
    Interval dailyInterval;  // the 95 % interval of daily.mean (Student t)
    Interval aheadInterval;  // the 95 % interval of aheadShare (Wilson)
    std::array<double, figureCount> figureMeans{};  // means of the six figures over the runs
};

// A sweep that passed every check, ready to be played.
struct SweepPlan {
    Vary vary;
    RunParameters base;  // the conditions, with the default value in the varied field
    std::vector<RunParameters> gridParameters;  // base with each grid value
    std::int64_t runs = 0;
    // Play each seed once and replay only the money at every grid value
    // (the same results, bit for bit) where the varied condition leaves the
    // play unchanged: all but playHours. False plays every run in full.
    bool replay = true;
};

// Checks a sweep of `runs` runs per value over `vary`, the other conditions
// read from `texts` (the varied field's text is not read): the conditions
// with the varied field at its default (BrokenRule), each grid value's rule,
// the run count and the limits (Usage, with the reason).
Outcome<SweepPlan> planSweep(const ParameterTexts& texts, Vary vary, std::int64_t runs);

struct SweepResult {
    Vary vary;
    RunParameters base;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;  // run k at every value is seeded with seed + k
    std::vector<ValueStatistics> values;  // one per grid value
    std::optional<BreakEven> breakEven;
    Precision precision;  // the target of --precision and whether it was met
};

// Plays the plan's runs on `executor`; run k at every grid value is seeded
// with runSeed(seed, k). The result does not depend on the executor. With
// a precision target (`target` > 0), runs go in seed order and the target,
// precisionOf(result) at most `target`, is checked after 100, 200, 400, ...
// runs at each value, up to the plan's runs.
Outcome<SweepResult> runSweep(const SweepPlan& plan, std::uint32_t seed, Executor& executor,
                              const RunControl& control = {}, double target = 0);

// Whether the sweep varies the spin rate (its break-even is interpolated in 1 / rate).
bool isSpinRateSweep(const SweepPlan& plan);

// What a precision target holds to: for a spin-rate sweep the half-width
// of the break-even's 95 % interval (infinite without a closed one), for
// other sweeps the widest half-width of a value's 95 % interval of the mean.
double precisionOf(const SweepResult& sweep);

// The seed of the sweep's last run.
std::uint32_t lastSeed(const SweepResult& sweep);

// The statistics of one grid value from its runs' spreads and figures.
struct SweepRun {
    RunSpread spread;
    RunResults results;
};
ValueStatistics valueStatistics(const std::vector<SweepRun>& runs, std::int32_t days, double playHours);

}  // namespace pachisim::analysis
