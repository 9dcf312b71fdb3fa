// The reference multi-day run: the tally's reduction to the six figures,
// truncation, the daily maxima, the known whole runs and the day observer.
#include "pachisim/run.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/known_runs.hpp"

namespace pachisim {
namespace {

TEST(SummarizeRun, TallyExample) {
    RunTally tally;
    tally.firstHits = 3;
    tally.totalPayoutBalls = 4000;
    tally.longestChain = 5;
    tally.bestWin = 12345.75;
    tally.maxInvestment = 20000.5;
    tally.sumInvestment = 100001;
    tally.sumNetGain = -70001;
    // Averages are divided first and truncated after: 4000 balls over 3 first hits is 1333.33 and
    // gives 1333, and over 10 days 100001 gives 10000 and -70001 gives -7000. The longest chain
    // and the two maxima are not divided.
    EXPECT_EQ(summarizeRun(tally, 10), (RunResults{5, 1333, 12345, 10000, 20000, -7000}));
}

TEST(SummarizeRun, NoFirstHitAndTruncationTowardZero) {
    RunTally tally;
    tally.sumNetGain = -0.5;
    tally.totalPayoutBalls = -18870;
    // Without a first hit the average payout is 0 whatever the ball total, so nothing is divided
    // by zero. The net gain of -0.5 becomes 0, where rounding down would give -1.
    EXPECT_EQ(summarizeRun(tally, 1), (RunResults{0, 0, 0, 0, 0, 0}));
    tally.firstHits = 21;
    // -18870 / 21 is about -898.57, and the fraction is dropped toward zero.
    EXPECT_EQ(summarizeRun(tally, 1).averagePayout, -898);
}

TEST(TruncateToInt32, Values) {
    EXPECT_EQ(truncateToInt32(1234.99), 1234);
    EXPECT_EQ(truncateToInt32(-1234.9), -1234);
    EXPECT_EQ(truncateToInt32(-0.5), 0);
    // Values beyond the 32-bit range end at its nearest limit; a plain cast of such a double is
    // undefined in C++.
    EXPECT_EQ(truncateToInt32(1e300), 2147483647);
    EXPECT_EQ(truncateToInt32(-1e300), -2147483647 - 1);
}

TEST(RecordDay, MaximaOnlyOnStrictlyGreater) {
    RunTally tally;
    recordDay(tally, DayOutcome{0, 0, 500, -500});
    // A losing day leaves the best win at its starting 0, since -500 is not above it.
    EXPECT_EQ(tally.bestWin, 0);
    EXPECT_EQ(tally.maxInvestment, 500);
    recordDay(tally, DayOutcome{0, 0, 500, 300});
    recordDay(tally, DayOutcome{0, 0, 400, 300});
    EXPECT_EQ(tally.bestWin, 300);
    EXPECT_EQ(tally.maxInvestment, 500);
    // The sums take in the days that move no maximum too: 500 + 500 + 400, and -500 + 300 + 300.
    EXPECT_EQ(tally.sumInvestment, 1400);
    EXPECT_EQ(tally.sumNetGain, 100);
}

using testsupport::knownRuns;
using testsupport::KnownRun;

TEST(RunSimulation, WholeRunsSeeded5489) {
    for (const KnownRun& run : knownRuns()) {
        SCOPED_TRACE(run.parameters.dayCount);
        // A new source for each run keeps a row's figures independent of how many numbers earlier
        // rows drew.
        RandomSource source;
        source.seed(5489);
        EXPECT_EQ(referenceRunSimulation(run.parameters, source), run.results);
    }
}

TEST(RunSimulation, FifthRowTally) {
    RandomSource source;
    source.seed(5489);
    const RunTally tally = referencePlayRun(knownRuns()[4].parameters, source);
    EXPECT_EQ(tally.totalPayoutBalls, -18870);
    EXPECT_EQ(tally.firstHits, 21);
}

TEST(RunSimulation, SameSeedSameFigures) {
    const RunParameters p = knownRuns()[0].parameters;
    RandomSource a;
    a.seed(99);
    RandomSource b;
    b.seed(12345);
    // This run advances b first, so seed(99) must replace its whole state, position included, for
    // both runs to agree.
    referenceRunSimulation(p, b);
    b.seed(99);
    EXPECT_EQ(referenceRunSimulation(p, a), referenceRunSimulation(p, b));
}

TEST(PlayRun, ObserverSeesEveryDayAndChangesNothing) {
    const RunParameters p{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 12, .savedBalls = 2500, .carryOver = 1, .dayCount = 50};
    RandomSource plain;
    plain.seed(7);
    const RunTally expected = referencePlayRun(p, plain);
    RandomSource observed;
    observed.seed(7);
    std::vector<DayReport> days;
    const RunTally tally = referencePlayRun(p, observed, [&](const DayReport& d) { days.push_back(d); });
    EXPECT_EQ(tally.sumNetGain, expected.sumNetGain);
    EXPECT_EQ(tally.totalPayoutBalls, expected.totalPayoutBalls);
    ASSERT_EQ(days.size(), 50u);
    double firstHits = 0, netGain = 0, longest = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        EXPECT_EQ(days[i].day, static_cast<std::int32_t>(i + 1));
        EXPECT_GE(days[i].spins, 3000);
        firstHits += days[i].firstHits;
        netGain += days[i].outcome.dayNetGain;
        longest = std::max(longest, days[i].longestChain);
    }
    // The reports are added in day order from zero and must match the tally exactly, with no
    // tolerance.
    EXPECT_EQ(firstHits, tally.firstHits);
    EXPECT_EQ(netGain, tally.sumNetGain);
    EXPECT_EQ(longest, tally.longestChain);
}

}  // namespace
}  // namespace pachisim
