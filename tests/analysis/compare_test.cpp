// The comparison of A and B: the difference on hand-made day sequences,
// its checks and limits, and paired runs that do not depend on the
// executor.
#include "pachisim/analysis/compare.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include <mutex>
#include <set>
#include <vector>

#include "pachisim/fields.hpp"
#include "pachisim/simulation.hpp"
#include "support/executors.hpp"

namespace pachisim::analysis {
namespace {

using testsupport::BackwardsExecutor;

ParameterTexts shortDays() {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = "1";
    texts.texts[indexOf(Condition::DayCount)] = "4";
    return texts;
}

ComparePlan plan(std::vector<std::string> changes, std::int64_t runs) {
    auto p = planCompare(shortDays(), changes, runs);
    EXPECT_TRUE(p.ok()) << p.error().message;
    return p.value();
}

// Runs of two days for each side, from their daily net gains. With two
// runs whose differences are m - s and m + s (s a power of 2) the standard
// error is exactly s: sqrt(2 s^2 / 1) / sqrt(2).
TEST(CompareDifference, OfHandMadeDaySequences) {
    struct Case {
        const char* what;
        std::vector<std::vector<double>> aDays, bDays;
        double mean, standardError;
        std::int64_t bAhead, tied;
    };
    const Case cases[] = {
        {"B better", {{10, 20}, {30, 30}}, {{14, 24}, {40, 32}}, 5, 1, 2, 0},
        {"A better", {{14, 24}, {40, 32}}, {{10, 20}, {30, 30}}, -5, 1, 0, 0},
        {"inside the noise", {{0, 0}, {0, 0}}, {{-1, -1}, {1, 1}}, 0, 1, 1, 0},
        {"the same on both sides", {{-5, 7}, {3, 1}}, {{-5, 7}, {3, 1}}, 0, 0, 0, 2},
        {"always ahead by the same", {{-5, 7}, {3, 1}}, {{-2, 10}, {6, 4}}, 3, 0, 2, 0},
        {"days average within the run", {{100, -100}, {0, 0}}, {{-300, 308}, {-8, 24}}, 6, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PairRun> runs;
        for (std::size_t r = 0; r < c.aDays.size(); ++r) runs.push_back({sideRunOf(c.aDays[r]), sideRunOf(c.bDays[r])});
        const Difference d = compareDifference(runs);
        EXPECT_EQ(d.mean, c.mean);
        EXPECT_EQ(d.standardError, c.standardError);
        // Student's t with 1 degree of freedom: 12.7 standard errors, not 2.
        EXPECT_EQ(d.low, c.mean - studentT975(1) * c.standardError);
        EXPECT_EQ(d.high, c.mean + studentT975(1) * c.standardError);
        EXPECT_EQ(d.bAheadRuns, c.bAhead);
        EXPECT_EQ(d.tiedRuns, c.tied);
        EXPECT_EQ(d.bBehindRuns, 2 - c.bAhead - c.tied);
        EXPECT_EQ(d.bAheadShare, c.bAhead / 2.0);
        EXPECT_EQ(d.verdict, Verdict::TooFewRuns);  // two runs take no side
    }
}

// Verdicts from ten or more runs, ties counted; identical conditions are
// said to be identical, not noise that more runs would narrow.
TEST(CompareDifference, VerdictsNeedRunsThatDiffer) {
    struct Case {
        const char* what;
        std::vector<double> differences;
        bool identical;
        Verdict verdict;
    };
    const std::vector<double> ahead{3, 4, 5, 3, 4, 5, 3, 4, 5, 4};
    std::vector<double> behind;
    for (double x : ahead) behind.push_back(-x);
    const Case cases[] = {
        {"B better", ahead, false, Verdict::BBetter},
        {"A better", behind, false, Verdict::ABetter},
        {"inside the noise", {3, -4, 5, -3, 4, -5, 3, -4, 5, -4}, false, Verdict::InsideNoise},
        {"nine runs", {3, 4, 5, 3, 4, 5, 3, 4, 5}, false, Verdict::TooFewRuns},
        {"mostly tied", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 1, 2, 1}, false,
         Verdict::TooFewRuns},
        {"the same conditions", std::vector<double>(10, 0), true, Verdict::Identical},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PairRun> runs;
        for (double x : c.differences)
            runs.push_back({sideRunOf(std::vector<double>{0, 0}), sideRunOf(std::vector<double>{x, x})});
        const Difference d = compareDifference(runs, c.identical);
        EXPECT_EQ(d.verdict, c.verdict);
        EXPECT_EQ(d.bAheadRuns + d.tiedRuns + d.bBehindRuns, static_cast<std::int64_t>(runs.size()));
    }
}

// Each side's mean is over all days of all runs, from the exact sums.
TEST(SideStatistics, MeanOfAllDaysAndHourly) {
    const std::vector<PairRun> runs = {{sideRunOf(std::vector<double>{10, 20}), sideRunOf(std::vector<double>{1, 1})},
                                       {sideRunOf(std::vector<double>{-70, 0}), sideRunOf(std::vector<double>{2, 4})}};
    const SideStatistics a = sideStatistics(runs, false, 2, 4);
    EXPECT_EQ(a.daily.mean, -10);
    EXPECT_EQ(a.hourly, -2.5);
    EXPECT_EQ(a.aheadRuns, 1);
    const SideStatistics b = sideStatistics(runs, true, 2, 4);
    EXPECT_EQ(b.daily.mean, 2);
    EXPECT_EQ(b.aheadShare, 1);
}

TEST(PlanCompare, ChangesMakeB) {
    const ComparePlan p = plan({"spin-rate=18.5", "exchange-rate=3.57abc", "carry-over=0"}, 2);
    EXPECT_EQ(p.a.spinRate, 20);
    EXPECT_EQ(p.b.spinRate, 18.5);
    EXPECT_EQ(p.b.exchangeRate, 3.57);  // read by the decimal rule, as typed into the option
    EXPECT_EQ(p.b.carryOver, 0);
    EXPECT_EQ(p.b.dayCount, p.a.dayCount);
    EXPECT_FALSE(p.sameSpins);  // the carry-over changes what is played at closing
    EXPECT_TRUE(plan({"spin-rate=17", "saved-balls=0", "balls-per-round=60"}, 2).sameSpins);
    EXPECT_FALSE(plan({"play-hours=2"}, 2).sameSpins);
}

TEST(PlanCompare, ChecksAndLimits) {
    struct Case { std::vector<std::string> changes; std::int64_t runs; const char* reason; };
    const Case cases[] = {
        {{}, 10, "give at least one change"},
        {{"spin-rate"}, 10, "--vs expects NAME=VALUE"},
        {{"speed=3"}, 10, "unknown condition 'speed'"},
        {{"days=3"}, 10, "days cannot differ"},
        {{"spin-rate=18", "spin-rate=19"}, 10, "spin-rate is changed twice"},
        {{"spin-rate=15"}, 10, "--vs: spin-rate=15 breaks the rule of its field: 回転率"},
        {{"exchange-rate=3", "carry-over=2"}, 10, "--vs: carry-over=2 breaks the rule of its field"},
        {{"spin-rate=18"}, 1, "out of range; compare plays 2 to 100000 runs"},
        {{"spin-rate=18"}, 100001, "out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto p = planCompare(shortDays(), c.changes, c.runs);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().kind, ErrorKind::Usage);
        EXPECT_NE(p.error().message.find(c.reason), std::string::npos) << p.error().message;
    }
    ParameterTexts longDays = defaultParameterTexts();
    longDays.texts[indexOf(Condition::PlayHours)] = "20";
    const auto spins = planCompare(longDays, {"play-hours=20"}, 10001);  // 10001 × 1000 × 250 × 40
    ASSERT_FALSE(spins.ok());
    EXPECT_NE(spins.error().message.find("about 100.0 billion spins"), std::string::npos) << spins.error().message;
    longDays.texts[indexOf(Condition::SpinRate)] = "15";
    const auto broken = planCompare(longDays, {"spin-rate=18"}, 10);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, ErrorKind::BrokenRule);  // A's own rule comes first
    EXPECT_EQ(broken.error().rule, 1);
}

TEST(RunCompare, SameResultOnAnyExecutor) {
    const ComparePlan p = plan({"exchange-rate=3.57", "spin-rate=20.5"}, 7);
    SerialExecutor serial;
    BackwardsExecutor backwards;
    const auto a = runCompare(p, 99, serial);
    const auto b = runCompare(p, 99, backwards);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->runs.size(), 7u);
    for (std::size_t r = 0; r < a->runs.size(); ++r) {
        EXPECT_EQ(a->runs[r].a.average, b->runs[r].a.average);
        EXPECT_EQ(a->runs[r].b.average, b->runs[r].b.average);
    }
    EXPECT_EQ(a->difference.mean, b->difference.mean);
    EXPECT_EQ(a->difference.standardError, b->difference.standardError);
    EXPECT_EQ(a->a.daily.standardError, b->a.daily.standardError);
    EXPECT_EQ(lastSeed(*a), 105u);
}

// Run r of each side is the run of that side's conditions from seed + r.
TEST(RunCompare, BothSidesPlayTheSameSeeds) {
    const ComparePlan p = plan({"saved-balls=0"}, 3);
    SerialExecutor serial;
    const auto c = runCompare(p, 4294967295u, serial);
    ASSERT_TRUE(c.ok());
    for (std::size_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        for (const auto& [parameters, side] : {std::pair{p.a, c->runs[r].a}, std::pair{p.b, c->runs[r].b}}) {
            RandomSource source;
            source.seed(runSeed(4294967295u, r));
            EXPECT_EQ(side.average, simulateRun(parameters, source).sumNetGain / 4);
        }
    }
}

TEST(RunCompare, IdenticalSidesDifferByNothing) {
    SerialExecutor serial;
    const auto c = runCompare(plan({"spin-rate=20.0"}, 5), 3, serial);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c->difference.mean, 0);
    EXPECT_EQ(c->difference.standardError, 0);
    EXPECT_EQ(c->difference.bAheadRuns, 0);
    EXPECT_EQ(c->difference.verdict, Verdict::Identical);
    EXPECT_EQ(c->a.daily.mean, c->b.daily.mean);
}

// When only the money differs, B's runs are replayed from A's record; they
// must be exactly the runs played in full.
TEST(RunCompare, ReplayedRunsAreThePlayedRuns) {
    const std::vector<std::vector<std::string>> plans = {
        {"exchange-rate=3.57"},
        {"spin-rate=17.3", "balls-per-round=0"},
        {"spin-rate=1e999", "saved-balls=1e999"},
        {"support-delta=-3.5", "saved-balls=0"},
        {"support-delta=7", "exchange-rate=0.5", "spin-rate=15.01"},
    };
    for (const auto& changes : plans) {
        SCOPED_TRACE(changes.front());
        const ComparePlan p = plan(changes, 2);
        ASSERT_TRUE(p.sameSpins);
        for (std::uint32_t seed : {0u, 5489u, 4294967295u}) {
            const PairRun played = playPair(p, seed), replayed = replayPair(p, seed);
            for (const auto& [x, y] : {std::pair{played.a, replayed.a}, std::pair{played.b, replayed.b}}) {
                EXPECT_EQ(x.spread.sum, y.spread.sum);
                EXPECT_EQ(x.spread.squaredDeviations, y.spread.squaredDeviations);
                EXPECT_EQ(x.average, y.average);
            }
        }
    }
}

// Another player can take the place of playPair and replayPair: it is
// called once for every run with that run's seed, and its results are used.
TEST(RunCompare, APlayerMayReplaceThePairedRuns) {
    const ComparePlan p = plan({"spin-rate=19"}, 4);
    std::multiset<std::uint32_t> seeds;
    std::mutex lock;
    const PairPlayer fake = [&](const ComparePlan& given, std::uint32_t seed) {
        EXPECT_EQ(given.b.spinRate, 19);
        const std::lock_guard<std::mutex> hold(lock);
        seeds.insert(seed);
        const double s = static_cast<double>(seed);
        return PairRun{sideRunOf(std::vector<double>{s}), sideRunOf(std::vector<double>{s + 4})};
    };
    BackwardsExecutor backwards;
    const auto c = runCompare(p, 10, backwards, {}, fake);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(seeds, (std::multiset<std::uint32_t>{10, 11, 12, 13}));
    EXPECT_EQ(c->difference.mean, 4);
    EXPECT_EQ(c->difference.standardError, 0);
}

}  // namespace
}  // namespace pachisim::analysis

namespace pachisim::analysis {
namespace {

// The difference's interval covers at its stated rate with few runs:
// 400 comparisons of 5 runs on disjoint seeds, each interval checked
// against the mean difference of all 2000 runs. With ±2 standard errors
// about 87 % held it; Student's t must bring the Wilson interval of the
// coverage up to 95 %.
TEST(CompareCoverage, FewRunsStillCoverAtTheStatedRate) {
    constexpr std::int64_t kComparisons = 400, kRuns = 5;
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::DayCount)] = "10";
    const auto whole = planCompare(texts, {"spin-rate=21"}, kComparisons * kRuns);
    ASSERT_TRUE(whole.ok());
    SerialExecutor serial;
    const auto all = runCompare(*whole, 1, serial);
    ASSERT_TRUE(all.ok());
    const double truth = all->difference.mean;
    std::int64_t covered = 0, coveredByTwo = 0;
    for (std::int64_t k = 0; k < kComparisons; ++k) {
        const std::vector<PairRun> runs(all->runs.begin() + k * kRuns, all->runs.begin() + (k + 1) * kRuns);
        const Difference d = compareDifference(runs);
        if (d.low <= truth && truth <= d.high) ++covered;
        if (std::abs(d.mean - truth) <= 2 * d.standardError) ++coveredByTwo;
    }
    RecordProperty("covered", static_cast<int>(covered));
    RecordProperty("coveredByTwoStandardErrors", static_cast<int>(coveredByTwo));
    EXPECT_GE(wilsonInterval(covered, kComparisons).high, 0.95) << covered << " of " << kComparisons;
    EXPECT_LT(coveredByTwo, covered);  // the old ±2 standard errors held it less often
}

}  // namespace
}  // namespace pachisim::analysis
