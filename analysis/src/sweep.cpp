// The sweep's checks, its runs and their statistics.

#include "pachisim/analysis/sweep.hpp"

#define FMT_HEADER_ONLY
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <span>
#include <string>

#include "pachisim/analysis/conditions.hpp"
#include "pachisim/day.hpp"
#include "pachisim/machine.hpp"
#include "pachisim/replay.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::analysis {
namespace {

// Billions of spins with one decimal, for the limit's message.
std::string billions(double spins) {
    // 123,456,789,000 spins come out as "123.5".
    return fmt::format(FMT_COMPILE("{:.1f}"), spins / 1e9);
}

}  // namespace

// Returns how many chunks the grid values are cut into for each seed: the larger of what the
// threads and the memory ask for, but no more than there are values. With 30 values, 4 runs and 16
// threads, forThreads is 19 / 4 = 4, so 16 items are ready for 16 threads. runs must not be zero,
// since it is a divisor.
std::size_t replayChunks(std::size_t values, std::size_t runs, std::int32_t days, std::size_t concurrency) {
    concurrency = std::max<std::size_t>(concurrency, 1);
    const std::size_t forThreads = (concurrency + runs - 1) / runs;
    const std::size_t bytesPerValue = sizeof(double) * static_cast<std::size_t>(std::max(days, 1));
    // One thread's share of the bytes, counted in grid values. The floor of 1 keeps the next
    // division defined, and lets a single value exceed the share when its days alone are larger.
    const std::size_t perChunk = std::max<std::size_t>(1, maxReplayBytes / concurrency / bytesPerValue);
    const std::size_t forMemory = (values + perChunk - 1) / perChunk;
    // The cap at the number of values keeps every chunk non-empty; with no values the upper bound
    // is raised to 1, because std::clamp needs its low bound no higher than its high one.
    return std::clamp<std::size_t>(std::max(forThreads, forMemory), 1, std::max<std::size_t>(values, 1));
}

// Checks in a fixed order and returns the first failure: the base conditions, each grid value, the
// run count, the total runs, the spin budget, then the days needed for statistics.
Outcome<SweepPlan> planSweep(const ParameterTexts& texts, Vary vary, std::int64_t runs) {
    SweepPlan plan;
    const auto field = static_cast<std::size_t>(vary.field);
    // The other conditions are judged with the default in the varied field.
    const RunParameters defaults = parseRunParameters(defaultParameterTexts());
    plan.base = withDecimalValue(parseRunParameters(texts), field, decimalValue(defaults, field));
    if (auto error = brokenRule(plan.base)) return *std::move(error);
    for (const GridValue& g : vary.grid) {
        // Kept in the order of vary.grid, because later steps pair the two lists by index.
        plan.gridParameters.push_back(withDecimalValue(plan.base, field, g.value));
        if (const auto rule = firstFailingRule(plan.gridParameters.back()))
            return usageError("error.vary.breaksRule", "--vary: {0}={1} breaks the rule of its field: {2}",
                              {vary.name, g.text, std::string(ruleMessage(*rule))});
    }
    if (runs < 1 || runs > maxSweepRuns)
        return usageError("error.sweep.runs", "--runs: {0} is out of range; a sweep plays 1 to {1} runs at each value",
                          {std::to_string(runs), std::to_string(maxSweepRuns)});
    const auto values = static_cast<std::int64_t>(vary.grid.size());
    // The run count has already been bounded above, which also limits this product.
    if (values * runs > maxSweepTotalRuns) {
        return usageError("error.sweep.totalRuns", "{0} grid values × {1} runs is {2} runs; a sweep plays at most {3} runs in all",
                          {std::to_string(values), std::to_string(runs), std::to_string(values * runs),
                           std::to_string(maxSweepTotalRuns)});
    }
    // Summed value by value because the hours may be the varied field, and in double so that a
    // huge request cannot overflow an integer before it is refused.
    double spins = 0;
    for (const RunParameters& p : plan.gridParameters)
        spins += static_cast<double>(runs) * p.dayCount * (spinsPerHour * p.playHours);
    if (spins > maxSweepBudgetedSpins) {
        return usageError("error.sweep.spins",
                          "this sweep would play about {0} billion spins; a sweep plays at most 100 billion (1e11) "
                          "budgeted spins in all, for example 30 values × 1000 runs of 1000 days of 12 hours "
                          "(90 billion)",
                          {billions(spins)});
    }
    // The intervals use runs × days - 1 degrees of freedom, so a single day would leave zero; 1
    // run of 2 days just passes.
    if (runs * plan.base.dayCount < 2)
        return usageError("error.sweep.days",
                          "a sweep needs at least 2 days per grid value (--runs × --days) for its standard error", {});
    // Moved only now, since the checks and messages above still read the grid and the name.
    plan.vary = std::move(vary);
    plan.runs = runs;
    return plan;
}

// Reduces the runs at one grid value to its figures. It needs at least one run and nonzero days
// and hours, because all three are divisors.
ValueStatistics valueStatistics(const std::vector<SweepRun>& runs, std::int32_t days, double playHours) {
    ValueStatistics s;
    std::vector<RunSpread> spreads;
    std::vector<double> averages;
    for (const SweepRun& r : runs) {
        spreads.push_back(r.spread);
        averages.push_back(r.spread.sum / static_cast<double>(days));
        // A run that ends exactly even does not count as ahead.
        if (r.spread.sum > 0) ++s.aheadRuns;
        const auto figures = figuresInOrder(r.results);
        for (std::size_t k = 0; k < figureCount; ++k) s.figureMeans[k] += figures[k];
    }
    const double count = static_cast<double>(runs.size());
    for (double& m : s.figureMeans) m /= count;
    // The spreads stand in for the single days, so the mean and error over all days need no stored
    // day gains.
    s.daily = pooledMean(spreads, days);
    s.hourly = s.daily.mean / playHours;
    // The percentiles are read from ascending averages; the sort breaks their pairing with the
    // runs, which nothing below uses.
    std::sort(averages.begin(), averages.end());
    for (std::size_t k = 0; k < runPercentiles.size(); ++k) s.percentiles[k] = quantileEstimate(averages, runPercentiles[k]);
    s.aheadShare = static_cast<double>(s.aheadRuns) / count;
    // The Wilson interval stays within 0 to 1 and keeps a width even when no run or every run is
    // ahead.
    s.aheadInterval = wilsonInterval(s.aheadRuns, static_cast<std::int64_t>(runs.size()));
    s.dailyInterval = meanInterval(s.daily.mean, s.daily.standardError,
                                   static_cast<std::int64_t>(runs.size()) * days - 1);
    return s;
}

namespace {

// Every run played in full: item i is seed i % runs at grid value i / runs.
bool playEveryRun(const SweepPlan& plan, std::uint32_t seed, Executor& executor, const RunControl& control,
                  std::vector<SweepRun>& records) {
    const auto runs = static_cast<std::size_t>(plan.runs);
    const std::int32_t days = plan.base.dayCount;
    return forEachRun(executor, records.size(), control, [&](std::size_t index) {
        // With 100 runs, item 250 is seed 50 at grid value 2.
        const RunParameters& parameters = plan.gridParameters[index / runs];
        RandomSource source;
        // The seed depends on the item alone, not on the thread, and is the same at every grid
        // value, so the values are compared on the same luck.
        source.seed(runSeed(seed, index % runs));
        std::vector<double> gains;
        gains.reserve(static_cast<std::size_t>(days));
        const RunTally tally =
            simulateRun(parameters, source, [&](const DayReport& d) { gains.push_back(d.outcome.dayNetGain); });
        // Each item writes only its own slot of a vector sized beforehand, so the items need no
        // lock.
        records[index] = SweepRun{runSpread(gains), summarizeRun(tally, days)};
    });
}

// What one thread reuses from item to item: the record of a seed and the
// replay's tallies and day gains, so that a sweep allocates (and the
// system maps fresh pages for) these once per thread, not once per seed.
struct ReplayScratch {
    RunRecord record;
    std::vector<RunTally> tallies;
    // May be longer than the current chunk; entries past the chunk's size hold gains of earlier
    // items and must not be read.
    std::vector<std::vector<double>> gains;
};

// Each seed played once and its money replayed for a chunk of the grid
// values; there are as many chunks per seed as it takes to give every
// thread work when the seeds are fewer than the threads, and to keep each
// chunk's day gains within its share of maxReplayBytes.
bool replayEachSeed(const SweepPlan& plan, std::uint32_t seed, Executor& executor, const RunControl& control,
                    std::vector<SweepRun>& records) {
    const auto runs = static_cast<std::size_t>(plan.runs);
    const std::size_t values = plan.gridParameters.size();
    const std::int32_t days = plan.base.dayCount;
    const std::size_t chunks = replayChunks(values, runs, days, executor.concurrency());
    return forEachItem(executor, runs * chunks, control, [&](std::size_t item) {
        thread_local ReplayScratch scratch;
        const std::size_t run = item / chunks;
        const std::size_t chunk = item % chunks;
        // Neighbouring chunks share a boundary, so they cover the grid without gap or overlap: 25
        // values in 4 chunks split at 0, 6, 12, 18 and 25.
        const std::size_t first = chunk * values / chunks;
        const std::size_t last = (chunk + 1) * values / chunks;
        RandomSource source;
        // Every chunk of a run starts from the same seed and records it afresh, so chunks share no
        // data, at the cost of one more recording each.
        source.seed(runSeed(seed, run));
        recordRun(plan.gridParameters[first], source, scratch.record);
        const std::span<const RunParameters> variants(plan.gridParameters.data() + first, last - first);
        // The scratch outlives the item, so its tallies must be reset here and its gains cleared
        // below.
        scratch.tallies.assign(variants.size(), RunTally{});
        if (scratch.gains.size() < variants.size()) scratch.gains.resize(variants.size());
        for (std::size_t v = 0; v < variants.size(); ++v) {
            scratch.gains[v].clear();
            scratch.gains[v].reserve(static_cast<std::size_t>(days));
        }
        // A lambda does not capture a thread_local, it names the calling thread's own copy; this
        // reference ties the callback to the scratch of this item.
        std::vector<std::vector<double>>& gains = scratch.gains;
        replayRun(scratch.record, variants, scratch.tallies,
                  [&](std::size_t v, const DayReport& d) { gains[v].push_back(d.outcome.dayNetGain); });
        // Stores in the same layout as playEveryRun, all runs of one value side by side, so
        // runSweep can cut either result alike.
        for (std::size_t v = 0; v < variants.size(); ++v)
            records[(first + v) * runs + run] = SweepRun{runSpread(gains[v]), summarizeRun(scratch.tallies[v], days)};
        // Chunks can differ in size, so the item reports how many runs it finished.
        return variants.size();
    });
}

}  // namespace

namespace {

// The statistics of the runs played so far at every grid value.
SweepResult summarize(const SweepPlan& plan, std::uint32_t seed, const std::vector<std::vector<SweepRun>>& perValue) {
    const std::int32_t days = plan.base.dayCount;
    SweepResult s;
    s.vary = plan.vary;
    s.base = plan.base;
    // The runs actually played, which may be fewer than plan.runs when a precision target stops
    // the sweep early.
    s.runs = static_cast<std::int64_t>(perValue.front().size());
    s.seed = seed;
    std::vector<double> means, errors, gridValues;
    for (std::size_t g = 0; g < plan.gridParameters.size(); ++g) {
        s.values.push_back(valueStatistics(perValue[g], days, plan.gridParameters[g].playHours));
        means.push_back(s.values.back().daily.mean);
        errors.push_back(s.values.back().daily.standardError);
        gridValues.push_back(plan.vary.grid[g].value);
    }
    // The band of the break-even is the 95 % interval of each mean (the
    // days of all runs at one value are its degrees of freedom), and a
    // spin-rate sweep is interpolated in 1 / spin rate.
    const std::int64_t degrees = s.runs * days - 1;
    s.breakEven = findBreakEven(gridValues, means, errors, studentT975(degrees), isSpinRateSweep(plan));
    return s;
}

}  // namespace

bool isSpinRateSweep(const SweepPlan& plan) {
    return static_cast<std::size_t>(plan.vary.field) == indexOf(Condition::SpinRate);
}

double precisionOf(const SweepResult& s) {
    if (static_cast<std::size_t>(s.vary.field) == indexOf(Condition::SpinRate)) {
        // Without a break-even, or with a band cut off at the end of the grid, the half-width is
        // unknown; infinity keeps any finite target unmet.
        if (!s.breakEven || s.breakEven->lowAtGridEnd || s.breakEven->highAtGridEnd)
            return std::numeric_limits<double>::infinity();
        return (s.breakEven->high - s.breakEven->low) / 2;
    }
    double widest = 0;
    for (const ValueStatistics& v : s.values)
        widest = std::max(widest, (v.dailyInterval.high - v.dailyInterval.low) / 2);
    return widest;
}

Outcome<SweepResult> runSweep(const SweepPlan& plan, std::uint32_t seed, Executor& executor,
                              const RunControl& control, double target) {
    const std::size_t values = plan.gridParameters.size();
    // A sweep over play hours is played in full, because one record is made with the first value's
    // conditions and shared by its whole chunk.
    const bool replay = plan.replay && static_cast<std::size_t>(plan.vary.field) != indexOf(Condition::PlayHours);
    std::vector<std::vector<SweepRun>> perValue(values);
    // Runs from..to - 1 at every value, seeded runSeed(seed, run).
    const auto play = [&](std::int64_t from, std::int64_t to) {
        SweepPlan part = plan;
        part.runs = to - from;
        const auto runs = static_cast<std::size_t>(part.runs);
        std::vector<SweepRun> records(values * runs);
        // Relies on runSeed being additive: run 5 of a part starting at 100 must get the seed of
        // run 105, or the steps would not continue one sequence.
        const std::uint32_t first = runSeed(seed, static_cast<std::uint64_t>(from));
        const bool complete = replay ? replayEachSeed(part, first, executor, control, records)
                                     : playEveryRun(part, first, executor, control, records);
        // Leaves before perValue is touched, so an interrupted step adds nothing.
        if (!complete) return false;
        for (std::size_t g = 0; g < values; ++g)
            perValue[g].insert(perValue[g].end(), records.begin() + static_cast<std::ptrdiff_t>(g * runs),
                               records.begin() + static_cast<std::ptrdiff_t>((g + 1) * runs));
        return true;
    };
    const Error cancelled{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
    // Written as a negation so that NaN also means no target; precision then stays unset in the
    // result.
    if (!(target > 0)) {
        if (!play(0, plan.runs)) return cancelled;
        return summarize(plan, seed, perValue);
    }
    // Only a whole step counts, so that no thread count can move the stop.
    Precision precision{target, 0, false};
    std::int64_t done = 0;
    SweepResult s;
    for (std::int64_t step : precisionSteps(plan.runs)) {
        // done stays where it was, so the next step plays the skipped runs too.
        if (step * plan.base.dayCount < 2) continue;  // no standard error yet
        if (!play(done, step)) return cancelled;
        done = step;
        // Covers all runs since the first, not just this step's; if the last step still misses the
        // target, this result is returned with met false.
        s = summarize(plan, seed, perValue);
        precision.met = precisionOf(s) <= target;
        if (precision.met) break;
    }
    precision.runs = done;
    s.precision = precision;
    return s;
}

// Needs at least one run, since the count is lowered by 1 before it turns unsigned.
std::uint32_t lastSeed(const SweepResult& s) { return runSeed(s.seed, static_cast<std::uint64_t>(s.runs - 1)); }

}  // namespace pachisim::analysis
