// The days analysis: its figures are the run's, and its summary follows
// from a small hand-made sequence of days.
#include "pachisim/analysis/days.hpp"

#include <gtest/gtest.h>

#include "pachisim/analysis/conditions.hpp"
#include "support/known_runs.hpp"

namespace pachisim::analysis {
namespace {

TEST(AnalyzeDays, FiguresAreTheKnownRuns) {
    for (const testsupport::KnownRun& run : testsupport::knownRuns()) {
        SCOPED_TRACE(run.parameters.dayCount);
        const DaysReport report = analyzeDays(run.parameters, 5489);
        EXPECT_EQ(report.summary.results, run.results);
        // An ASSERT, because back() on the next line is undefined for an empty vector.
        ASSERT_EQ(report.days.size(), static_cast<std::size_t>(run.parameters.dayCount));
        EXPECT_EQ(report.cumulative.back(), report.tally.sumNetGain);
    }
}

// Sets just the number and the net gain; the other fields of the report keep their initial values.
DayReport day(std::int32_t number, double netGain) {
    DayReport d;
    d.day = number;
    d.outcome.dayNetGain = netGain;
    return d;
}

TEST(SummarizeDays, HandMadeDays) {
    const std::vector<DayReport> days = {day(1, 100), day(2, -300), day(3, 50), day(4, -300)};
    const std::vector<double> cumulative = cumulativeSums(std::vector<double>{100, -300, 50, -300});
    RunTally tally;
    // Must equal the sum of the four days, 100 - 300 + 50 - 300, or the summary's inputs would
    // contradict each other.
    tally.sumNetGain = -450;
    RunParameters p{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 2, .savedBalls = 0, .carryOver = 0, .dayCount = 4};
    const DaysSummary s = summarizeDays(days, cumulative, tally, p);
    EXPECT_EQ(s.worstDay, 2);  // the first of the two worst days
    EXPECT_EQ(s.worstNetGain, -300);
    EXPECT_EQ(s.winningDays, 2);
    EXPECT_EQ(s.winningShare, 0.5);
    EXPECT_EQ(s.percentiles[0], -300);  // p5
    // Sorted, the days are -300, -300, 50, 100, so the median is (-300 + 50) / 2.
    EXPECT_EQ(s.percentiles[2], -125);  // p50 between -300 and 50
    // The running sums are 100, -200, -150, -450; the gain on day 3 stays below the peak of 100,
    // so the fall continues.
    EXPECT_EQ(s.drawdown.amount, 550);  // from 100 after day 1 to -450 after day 4
    EXPECT_EQ(s.drawdown.peakDay, 1);
    EXPECT_EQ(s.drawdown.troughDay, 4);
    // -450 over 4 days; the next line divides this by the 2 play hours.
    EXPECT_EQ(s.meanNetGain, -112.5);
    EXPECT_EQ(s.hourly, -56.25);
}

TEST(CheckedParameters, FirstBrokenRuleIsTheError) {
    ParameterTexts texts = defaultParameterTexts();
    // The limit itself is refused, since the rule asks for more than 15.
    texts[Condition::SpinRate] = "15";
    texts[Condition::DayCount] = "0";
    const auto p = checkedParameters(texts);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().kind, ErrorKind::BrokenRule);
    EXPECT_EQ(p.error().rule, 1);
    EXPECT_EQ(p.error().message, "回転率：１５より大きい数字を半角で入力してください");
    // The untouched defaults pass, so the refusal above comes from the two changed texts.
    EXPECT_TRUE(checkedParameters(defaultParameterTexts()).ok());
}

}  // namespace
}  // namespace pachisim::analysis
