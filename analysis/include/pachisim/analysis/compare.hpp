// Condition A against condition B: B is A with a few conditions changed,
// and both play run r from the same seed (common random numbers), so that
// the difference of their average daily net gains is measured far more
// precisely than either value alone.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pachisim/analysis/executor.hpp"
#include <optional>

#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

// Limits that keep a comparison to minutes.
inline constexpr std::int64_t maxCompareRuns = 100000;
inline constexpr double maxCompareBudgetedSpins = 1e11;  // both sides, all days of all runs
// A verdict needs this many runs, and this many runs whose sides differ:
// with fewer, even the t interval covers too rarely to take a side.
inline constexpr std::int64_t minVerdictRuns = 10;

// One change that makes B from A: `--vs=NAME=VALUE`.
struct Change {
    std::size_t field = 0;  // condition index in field order: a decimal one or the carry-over
    std::string name;       // its option name: "spin-rate"
    std::string text;       // VALUE as given, read as if typed into that option
};

// Reads NAME=VALUE. NAME is one of the six decimal conditions or
// carry-over (both sides always play the same days); a usage error otherwise.
Outcome<Change> parseChange(std::string_view text);

// A comparison that passed every check.
struct ComparePlan {
    RunParameters a, b;
    std::vector<Change> changes;  // in the order given
    std::int64_t runs = 0;
    // B plays exactly the spins of A, day by day (same hours, carry-over
    // and days): only how its balls turn into money differs, and B's runs
    // are replayed from A's records (sameEvents of the engine's replay).
    bool sameSpins = false;
};

// Checks A's conditions (BrokenRule), each change, B's rules, the run
// count and the limits (Usage, with the reason).
// B plays `bMachine` when given (then no other change is needed), with
// `bBallsPerRound` as its balls per round when given.
Outcome<ComparePlan> planCompare(const ParameterTexts& texts, const std::vector<std::string>& changes,
                                 std::int64_t runs, const Machine* bMachine = nullptr,
                                 std::optional<double> bBallsPerRound = std::nullopt);

// What one run gives each side.
struct SideRun {
    RunSpread spread;  // the run's daily net gains: their sum and squared deviations
    double average = 0;  // spread.sum / days: the run's average daily net gain
};

struct PairRun {
    SideRun a, b;
};

// A side's run from its daily net gains in day order (not empty).
SideRun sideRunOf(std::span<const double> gains);

// How both sides of run `seed` are played; both ways give the same runs,
// bit for bit.
using PairPlayer = std::function<PairRun(const ComparePlan& plan, std::uint32_t seed)>;

// Plays both sides in full.
PairRun playPair(const ComparePlan& plan, std::uint32_t seed);

// Plays A once, recording its events, and replays the money of both sides
// from that record (the engine's replay); for plans whose `sameSpins` holds.
PairRun replayPair(const ComparePlan& plan, std::uint32_t seed);

struct SideStatistics {
    PooledMean daily;   // mean daily net gain over all days of all runs, and its standard error
    Interval dailyInterval;  // its 95 % interval (Student t over the days)
    double hourly = 0;  // daily.mean / playHours of the side
    std::int64_t aheadRuns = 0;  // runs whose net gain over all days is above 0
    double aheadShare = 0;
    Interval aheadInterval;  // Wilson, 95 %
};

// Which side is better, judged by the 95 % interval of the difference;
// TooFewRuns below minVerdictRuns runs (or runs that differ), Identical
// when A and B are the same conditions.
enum class Verdict { BBetter, ABetter, InsideNoise, TooFewRuns, Identical };

struct Difference {
    double mean = 0;           // mean over the runs of b_r - a_r (yen a day)
    double standardError = 0;  // sample standard deviation of b_r - a_r (divisor N - 1) / sqrt(N)
    double low = 0, high = 0;  // mean -+ t(N - 1) standard errors: the 95 % interval
    std::int64_t bAheadRuns = 0;  // runs with b_r > a_r
    std::int64_t tiedRuns = 0;    // runs with b_r = a_r
    std::int64_t bBehindRuns = 0; // runs with b_r < a_r
    double bAheadShare = 0;
    Interval bAheadInterval;      // Wilson, 95 %
    Verdict verdict = Verdict::InsideNoise;
};

struct CompareResult {
    ComparePlan plan;
    std::uint32_t seed = 0;  // run r of both sides is seeded with runSeed(seed, r)
    std::vector<PairRun> runs;
    SideStatistics a, b;
    Difference difference;
    Precision precision;  // the target of --precision and whether it was met
};

// The statistics of runs already played, in run order (2 or more);
// `identical`: A and B are the same conditions.
Difference compareDifference(const std::vector<PairRun>& runs, bool identical = false);
SideStatistics sideStatistics(const std::vector<PairRun>& runs, bool sideB, std::int32_t days, double playHours);

// Plays the plan's runs on `executor` with `player`; when it is empty,
// replayPair if the plan's `sameSpins` holds, else playPair. The result
// does not depend on the executor. With a precision target (`target` > 0,
// yen a day), runs go in seed order and the target, the difference's 95 %
// half-width at most `target`, is checked after 100, 200, 400, ... runs,
// up to the plan's runs.
Outcome<CompareResult> runCompare(const ComparePlan& plan, std::uint32_t seed, Executor& executor,
                                  const RunControl& control = {}, const PairPlayer& player = {}, double target = 0);

std::uint32_t lastSeed(const CompareResult& compare);

}  // namespace pachisim::analysis
