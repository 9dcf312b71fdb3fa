// The comparison: its checks, the paired runs and their statistics.

#include "pachisim/analysis/compare.hpp"

#define FMT_HEADER_ONLY
#include <fmt/compile.h>
#include <fmt/format.h>

#include <cmath>

#include "pachisim/analysis/conditions.hpp"
#include "pachisim/day.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/replay.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::analysis {
namespace {

// Carry-over is the one condition outside the decimal ones that --vs accepts, so both applied and
// parseChange test for it by this index.
constexpr std::size_t kCarryOver = indexOf(Condition::CarryOver);

// `p` with the change's value read by its field's rule.
RunParameters applied(RunParameters p, const Change& c) {
    // Carry-over is read as an integer; every other field that parseChange lets through is decimal
    // and goes through withDecimalValue.
    if (c.field == kCarryOver) {
        p.carryOver = parseIntegerText(c.text);
        return p;
    }
    return withDecimalValue(p, c.field, parseDecimalText(c.text));
}

// Plays one side in full from a fresh source, so both sides of a pair start from the same seed.
// Only the daily net gains are kept, in the order the days are reported.
SideRun sideRun(const RunParameters& parameters, std::uint32_t seed) {
    RandomSource source;
    source.seed(seed);
    std::vector<double> gains;
    gains.reserve(static_cast<std::size_t>(parameters.dayCount));
    simulateRun(parameters, source, [&](const DayReport& d) { gains.push_back(d.outcome.dayNetGain); });
    return sideRunOf(gains);
}

}  // namespace

// Splits at the first '=', so "spin-rate=18" gives the name "spin-rate" and the text "18", and a
// further '=' stays in the value. The value is not judged here: planCompare applies it and then
// checks the field rules.
Outcome<Change> parseChange(std::string_view text) {
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return usageError("error.compare.shape", "--vs expects NAME=VALUE, for example spin-rate=18; got '{0}'",
                          {std::string(text)});
    Change c;
    c.name = std::string(text.substr(0, equals));
    c.text = std::string(text.substr(equals + 1));
    const auto field = conditionByOption(c.name);
    // Days get their own refusal because the pairing relies on one day count: the spin budget in
    // planCompare and the buffers in replayPair use A's for both sides.
    if (field && *field == indexOf(Condition::DayCount))
        return usageError("error.compare.days",
                          "--vs: days cannot differ; both sides play the same days (give --days for both)", {});
    if (!field || (*field >= decimalConditionCount && *field != kCarryOver)) {
        std::string names;
        for (std::size_t i = 0; i < decimalConditionCount; ++i) names += std::string(conditionFields[i].option) + ", ";
        return usageError("error.compare.unknownName", "--vs: unknown condition '{0}'; it must be one of {1}",
                          {c.name, names + "carry-over"});
    }
    c.field = *field;
    return c;
}

// B starts as a copy of the checked A, then takes the machine, the balls per round and the changes
// in the order given. B's rules are tested only after the last change, so the changes are judged
// together.
Outcome<ComparePlan> planCompare(const ParameterTexts& texts, const std::vector<std::string>& changes,
                                 std::int64_t runs, const Machine* bMachine, std::optional<double> bBallsPerRound) {
    auto a = checkedParameters(texts);
    if (!a) return a.error();
    ComparePlan plan;
    plan.a = plan.b = *a;
    if (bMachine != nullptr) plan.b.machine = bMachine;
    if (bBallsPerRound) plan.b.ballsPerRound = *bBallsPerRound;
    if (changes.empty() && bMachine == nullptr)
        return usageError("error.compare.none", "--vs: give at least one change that makes B, for example --vs=spin-rate=18",
                          {});
    for (const std::string& text : changes) {
        auto change = parseChange(text);
        if (!change) return change.error();
        // Without this check a second change of the same field would silently overwrite the first.
        for (const Change& earlier : plan.changes)
            if (earlier.field == change->field)
                return usageError("error.compare.twice", "--vs: {0} is changed twice; give each condition once",
                                  {change->name});
        // Must come before the move below, which empties the change.
        plan.b = applied(plan.b, *change);
        plan.changes.push_back(std::move(change).value());
    }
    if (const auto rule = firstFailingRule(plan.b)) {
        const Change& culprit = [&]() -> const Change& {
            // The failing rule's number is compared with the field index, which is how the message
            // finds the change to quote.
            for (const Change& c : plan.changes)
                if (static_cast<int>(c.field) == *rule) return c;
            return plan.changes.front();  // not reached: A passed every rule
        }();
        return usageError("error.compare.breaksRule", "--vs: {0}={1} breaks the rule of its field: {2}",
                          {culprit.name, culprit.text, std::string(ruleMessage(*rule))});
    }
    // One run is refused because compareDifference divides by runs - 1 and needs at least one
    // degree of freedom.
    if (runs < 2 || runs > maxCompareRuns)
        return usageError("error.compare.runs",
                          "--runs: {0} is out of range; compare plays 2 to {1} runs (2 or more for the standard error)",
                          {std::to_string(runs), std::to_string(maxCompareRuns)});
    // Starting from a double keeps the whole product out of integer arithmetic. The hours of both
    // sides are added: 10000 runs of 1000 days at 12 hours each count 240 million hours, times
    // spinsPerHour.
    const double spins = static_cast<double>(runs) * plan.a.dayCount * spinsPerHour * (plan.a.playHours + plan.b.playHours);
    if (spins > maxCompareBudgetedSpins) {
        return usageError("error.compare.spins",
                          "this comparison would play about {0} billion spins; compare plays at most 100 billion (1e11) "
                          "budgeted spins in all, for example 10000 runs of 1000 days of 12 hours on both sides (60 "
                          "billion)",
                          {fmt::format(FMT_COMPILE("{:.1f}"), spins / 1e9)});
    }
    plan.runs = runs;
    // Decided on the finished B; runCompare uses it to choose between replayPair and playPair.
    plan.sameSpins = sameEvents(plan.a, plan.b);
    return plan;
}

// The gains must not be empty, as the sum is divided by their count. Gains of 100, -40 and 30 give
// a sum of 90, an average of 30 and squared deviations of 9800.
SideRun sideRunOf(std::span<const double> gains) {
    const RunSpread spread = runSpread(gains);
    return {spread, spread.sum / static_cast<double>(gains.size())};
}

PairRun playPair(const ComparePlan& plan, std::uint32_t seed) { return {sideRun(plan.a, seed), sideRun(plan.b, seed)}; }

// Plays the seed once, under A's conditions, and works out the money of both sides from that
// record. This equals playPair only when the plan's sameSpins holds.
PairRun replayPair(const ComparePlan& plan, std::uint32_t seed) {
    // One record and one set of day gains per thread, reused from pair to
    // pair, so that a comparison allocates them once per thread.
    thread_local RunRecord record;
    thread_local std::vector<double> gains[2];
    RandomSource source;
    source.seed(seed);
    recordRun(plan.a, source, record);
    const RunParameters variants[] = {plan.a, plan.b};
    RunTally tallies[2];
    for (std::vector<double>& g : gains) {
        // Clearing drops the days of the previous pair on this thread, which would otherwise be
        // counted again.
        g.clear();
        g.reserve(static_cast<std::size_t>(plan.a.dayCount));
    }
    // The index v follows the order of variants, so gains[0] is A and gains[1] is B.
    replayRun(record, variants, tallies, [&](std::size_t v, const DayReport& d) { gains[v].push_back(d.outcome.dayNetGain); });
    return {sideRunOf(gains[0]), sideRunOf(gains[1])};
}

SideStatistics sideStatistics(const std::vector<PairRun>& runs, bool sideB, std::int32_t days, double playHours) {
    SideStatistics s;
    std::vector<RunSpread> spreads;
    for (const PairRun& r : runs) {
        const SideRun& side = sideB ? r.b : r.a;
        spreads.push_back(side.spread);
        // A run that ends at exactly 0 is not ahead.
        if (side.spread.sum > 0) ++s.aheadRuns;
    }
    s.daily = pooledMean(spreads, days);
    // Every day counts as an observation: 100 runs of 30 days give 2999 degrees of freedom.
    s.dailyInterval = meanInterval(s.daily.mean, s.daily.standardError, static_cast<std::int64_t>(runs.size()) * days - 1);
    s.hourly = s.daily.mean / playHours;
    s.aheadShare = static_cast<double>(s.aheadRuns) / static_cast<double>(runs.size());
    s.aheadInterval = wilsonInterval(s.aheadRuns, static_cast<std::int64_t>(runs.size()));
    return s;
}

// Works on B minus A seed by seed, so luck that both sides share cancels within a pair instead of
// widening the interval.
Difference compareDifference(const std::vector<PairRun>& runs, bool identical) {
    Difference d;
    const auto n = static_cast<std::int64_t>(runs.size());
    const double count = static_cast<double>(n);
    double total = 0;
    for (const PairRun& r : runs) {
        total += r.b.average - r.a.average;
        if (r.b.average > r.a.average) ++d.bAheadRuns;
        else if (r.b.average < r.a.average) ++d.bBehindRuns;
        else ++d.tiedRuns;
    }
    d.mean = total / count;
    double squares = 0;
    for (const PairRun& r : runs) {
        const double deviation = (r.b.average - r.a.average) - d.mean;
        squares += deviation * deviation;
    }
    // Sample deviation over the root of the count: differences of 10, 20 and 30 have mean 20,
    // squares 200, deviation 10 and a standard error of about 5.77.
    d.standardError = std::sqrt(squares / (count - 1)) / std::sqrt(count);
    const Interval interval = meanInterval(d.mean, d.standardError, n - 1);
    d.low = interval.low;
    d.high = interval.high;
    d.bAheadShare = static_cast<double>(d.bAheadRuns) / count;
    d.bAheadInterval = wilsonInterval(d.bAheadRuns, n);
    // Identical conditions are tested first, since their runs all tie and would otherwise be
    // reported as too few. Tied runs don't count towards the minimum, and an interval that merely
    // touches 0 stays inside the noise.
    if (identical) d.verdict = Verdict::Identical;
    else if (n < minVerdictRuns || n - d.tiedRuns < minVerdictRuns) d.verdict = Verdict::TooFewRuns;
    else d.verdict = d.low > 0 ? Verdict::BBetter : d.high < 0 ? Verdict::ABetter : Verdict::InsideNoise;
    return d;
}

Outcome<CompareResult> runCompare(const ComparePlan& plan, std::uint32_t seed, Executor& executor,
                                  const RunControl& control, const PairPlayer& player, double target) {
    CompareResult c;
    // Plays runs from up to but not including to. The vector is resized before the work starts, so
    // each task writes its own slot and nothing is reallocated meanwhile.
    const auto play = [&](std::size_t from, std::size_t to) {
        c.runs.resize(to);
        return forEachRun(executor, to - from, control, [&](std::size_t offset) {
            const std::size_t r = from + offset;
            // The seed comes from the run's overall index, not its offset in the batch, so playing
            // in steps gives the same runs as playing at once.
            const std::uint32_t runSeedValue = runSeed(seed, r);
            // A supplied player takes precedence over both built-in ways.
            c.runs[r] = player          ? player(plan, runSeedValue)
                        : plan.sameSpins ? replayPair(plan, runSeedValue)
                                         : playPair(plan, runSeedValue);
        });
    };
    const bool identical = plan.a == plan.b;
    if (target > 0) {
        c.precision.target = target;
        std::size_t done = 0;
        for (std::int64_t step : precisionSteps(plan.runs)) {
            // Only the runs added since the last step are played; the earlier ones are kept and
            // the difference is taken over all of them.
            if (!play(done, static_cast<std::size_t>(step)))
                return Error{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
            done = static_cast<std::size_t>(step);
            const Difference d = compareDifference(c.runs, identical);
            // Half the interval's width: 4 to 10 gives 3, which meets a target of 3.
            c.precision.met = (d.high - d.low) / 2 <= target;
            if (c.precision.met) break;
        }
        c.precision.runs = static_cast<std::int64_t>(done);
    } else if (!play(0, static_cast<std::size_t>(plan.runs))) {
        return Error{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
    }
    c.plan = plan;
    // The plan's limit is replaced by the runs really played, which an early stop makes smaller;
    // lastSeed depends on this.
    c.plan.runs = static_cast<std::int64_t>(c.runs.size());
    c.seed = seed;
    c.a = sideStatistics(c.runs, false, plan.a.dayCount, plan.a.playHours);
    c.b = sideStatistics(c.runs, true, plan.b.dayCount, plan.b.playHours);
    c.difference = compareDifference(c.runs, identical);
    return c;
}

std::uint32_t lastSeed(const CompareResult& c) { return runSeed(c.seed, static_cast<std::uint64_t>(c.plan.runs - 1)); }

}  // namespace pachisim::analysis
