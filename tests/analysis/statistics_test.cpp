// Percentiles, cumulative sums, drawdown, pooled mean and standard error,
// and the break-even with its band, on small hand-worked series.
#include "pachisim/analysis/statistics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pachisim::analysis {
namespace {

// Expected values worked by hand: rank h = (n - 1) * p / 100, then linear
// interpolation between the two closest ranks.
TEST(Percentile, LinearBetweenClosestRanks) {
    const std::vector<double> five{10, 20, 30, 40, 50};
    const std::vector<double> four{-8, 0, 4, 100};
    struct Case { const std::vector<double>* sorted; int percent; double expected; };
    const Case cases[] = {
        {&five, 0, 10},    {&five, 5, 12},   {&five, 25, 20},   {&five, 50, 30},
        {&five, 75, 40},   {&five, 95, 48},  {&five, 100, 50},
        {&four, 50, 2},    // h = 1.5, halfway between 0 and 4
        {&four, 5, -6.8},  // h = 0.15: -8 + 0.15 * 8
        {&four, 95, 85.6}, // h = 2.85: 4 + 0.85 * 96
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(percentile(*c.sorted, c.percent), c.expected);
    }
    const std::vector<double> one{-7.5};
    for (int p : {0, 5, 50, 95, 100}) EXPECT_EQ(percentile(one, p), -7.5);
}

TEST(Percentile, ExactRanksNeedNoArithmetic) {
    const std::vector<double> values{0.1, 0.2, 0.30000000000000004};
    EXPECT_EQ(percentile(values, 50), 0.2);
    EXPECT_EQ(percentile(values, 100), 0.30000000000000004);
}

TEST(CumulativeSums, RunningTotals) {
    EXPECT_EQ(cumulativeSums(std::vector<double>{100, -50, 0.5}), (std::vector<double>{100, 50, 50.5}));
    EXPECT_TRUE(cumulativeSums(std::vector<double>{}).empty());
}

// Drawdowns of cumulative series; day 0 is the start, where the total is 0.
TEST(DeepestDrawdown, LargestFallFromAnEarlierPeak) {
    struct Case { const char* what; std::vector<double> gains; Drawdown expected; };
    const Case cases[] = {
        {"fall after a later, higher peak", {100, -50, 200, -300, 50}, {300, 3, 4, 250, -50}},
        {"losing from the first day", {-100, 50, -200}, {250, 0, 3, 0, -250}},
        {"never falls", {0, 10, 0, 20}, {0, 0, 0, 0, 0}},
        {"equal falls keep the earlier", {-100, 100, -100}, {100, 0, 1, 0, -100}},
        {"equal peak is not a new peak", {50, -50, 50, -80}, {80, 1, 4, 50, -30}},
        {"no days", {}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Drawdown d = deepestDrawdown(cumulativeSums(c.gains));
        EXPECT_EQ(d.amount, c.expected.amount);
        EXPECT_EQ(d.peakDay, c.expected.peakDay);
        EXPECT_EQ(d.troughDay, c.expected.troughDay);
        EXPECT_EQ(d.peakValue, c.expected.peakValue);
        EXPECT_EQ(d.troughValue, c.expected.troughValue);
    }
}

TEST(RunSpread, SumAndSquaredDeviations) {
    const RunSpread s = runSpread(std::vector<double>{1, 2, 3, 6});
    EXPECT_EQ(s.sum, 12);
    EXPECT_EQ(s.squaredDeviations, 4 + 1 + 0 + 9);
}

// Runs {1, 2, 3} and {4, 5, 6}: six days, mean 3.5, sample variance 3.5.
TEST(PooledMean, EqualsTheMeanAndErrorOfAllDays) {
    const std::vector<RunSpread> runs{runSpread(std::vector<double>{1, 2, 3}),
                                      runSpread(std::vector<double>{4, 5, 6})};
    const PooledMean p = pooledMean(runs, 3);
    EXPECT_EQ(p.mean, 3.5);
    EXPECT_EQ(p.standardError, std::sqrt(3.5 / 6.0));
}

TEST(PooledMean, OneDayRunsAndIdenticalDays) {
    const std::vector<RunSpread> single{runSpread(std::vector<double>{-2}), runSpread(std::vector<double>{4})};
    const PooledMean p = pooledMean(single, 1);
    EXPECT_EQ(p.mean, 1);
    EXPECT_EQ(p.standardError, std::sqrt(18.0 / 2.0));  // variance (9 + 9) / 1
    const std::vector<RunSpread> flat{runSpread(std::vector<double>{7, 7}), runSpread(std::vector<double>{7, 7})};
    EXPECT_EQ(pooledMean(flat, 2).standardError, 0);
}

// Hand-worked crossings; the band is mean -+ 2 * error, linear between grid values.
TEST(FindBreakEven, CrossingAndBandInterval) {
    struct Case {
        const char* what;
        std::vector<double> values, means, errors;
        BreakEven expected;
    };
    const Case cases[] = {
        // Band -15..-5 at 1 and 5..15 at 2: the low band is 0 at 1.75, the high band at 1.25.
        {"inside one segment", {1, 2, 3}, {-10, 10, 30}, {2.5, 2.5, 2.5}, {1.5, 1.25, 1.75, false, false, 1}},
        // The low band is 0 at 15; the high band stays above 0 down to the first value.
        {"band reaches the grid's start", {0, 10, 20}, {-4, 4, 12}, {4, 4, 4}, {5, 0, 15, true, false, 1}},
        // The interval runs over the grid value 2 into the next segment.
        {"band spans segments", {1, 2, 3, 4}, {-24, -2, 2, 24}, {0, 5, 5, 0}, {2.5, 1.75, 3.25, false, false, 1}},
        {"mean exactly 0 at a value", {1, 2, 3}, {-5, 0, 5}, {0, 0, 0}, {2, 2, 2, false, false, 1}},
        {"falling mean", {10, 20}, {6, -2}, {0, 0}, {17.5, 17.5, 17.5, false, false, 1}},
        {"several crossings, the first is taken", {1, 2, 3, 4}, {-1, 1, -1, 1}, {0, 0, 0, 0}, {1.5, 1.5, 1.5, false, false, 3}},
        {"single value at 0", {5}, {0}, {1}, {5, 5, 5, true, true, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto b = findBreakEven(c.values, c.means, c.errors);
        ASSERT_TRUE(b.has_value());
        EXPECT_EQ(b->value, c.expected.value);
        EXPECT_EQ(b->low, c.expected.low);
        EXPECT_EQ(b->high, c.expected.high);
        EXPECT_EQ(b->lowAtGridEnd, c.expected.lowAtGridEnd);
        EXPECT_EQ(b->highAtGridEnd, c.expected.highAtGridEnd);
        EXPECT_EQ(b->crossings, c.expected.crossings);
    }
}

TEST(FindBreakEven, NoneWhenTheMeanStaysOnOneSide) {
    const std::vector<double> values{1, 2, 3};
    const std::vector<double> errors{100, 100, 100};  // a band across 0 does not make a crossing
    EXPECT_FALSE(findBreakEven(values, std::vector<double>{-3, -2, -1}, errors));
    EXPECT_FALSE(findBreakEven(values, std::vector<double>{1, 2, 3}, errors));
    EXPECT_FALSE(findBreakEven(std::vector<double>{1}, std::vector<double>{-1}, std::vector<double>{0}));
    // 0 everywhere is no crossing, not a break-even at the first value.
    EXPECT_FALSE(findBreakEven(values, std::vector<double>{0, 0, 0}, errors));
    EXPECT_FALSE(findBreakEven(values, std::vector<double>{0, 0, 0}, errors, 2, true));
}

// In 1 / value: a mean that is exactly A - B / value crosses 0 at B / A,
// wherever the grid values lie; linear interpolation in the value misses it.
TEST(FindBreakEven, ReciprocalInterpolationFollowsACostPerSpin) {
    const std::vector<double> rates{16, 18, 20, 22};
    std::vector<double> means, errors;
    for (double r : rates) {
        means.push_back(1000 - 17740 / r);  // 0 at 17.74
        errors.push_back(0);
    }
    const auto reciprocal = findBreakEven(rates, means, errors, 2, true);
    ASSERT_TRUE(reciprocal);
    EXPECT_NEAR(reciprocal->value, 17.74, 1e-12);
    const auto linear = findBreakEven(rates, means, errors);
    EXPECT_GT(linear->value - 17.74, 0.01);  // the fault: the straight line between 16 and 18 bends the crossing up

    // The band maps back the same way, and a grid end is the grid's own value.
    const std::vector<double> wide(rates.size(), 50);
    const auto band = findBreakEven(rates, means, wide, 2, true);
    ASSERT_TRUE(band);
    EXPECT_LT(band->low, band->value);
    EXPECT_GT(band->high, band->value);
    const auto open = findBreakEven(rates, means, std::vector<double>(rates.size(), 500), 2, true);
    ASSERT_TRUE(open);
    EXPECT_EQ(open->low, 16);
    EXPECT_TRUE(open->lowAtGridEnd);
    EXPECT_EQ(open->high, 22);
    EXPECT_TRUE(open->highAtGridEnd);
}

// Student t quantiles: the table and, past 30 degrees, the expansion.
TEST(StudentT975, TableAndExpansion) {
    EXPECT_EQ(studentT975(1), 12.706204736174705);
    EXPECT_EQ(studentT975(29), 2.0452296421327043);
    struct Case { std::int64_t degrees; double exact; };
    const Case cases[] = {{31, 2.0395134463964077}, {40, 2.0210753903062737}, {100, 1.9839715184496334},
                          {1000, 1.9623390808264078}};
    for (const Case& c : cases) EXPECT_NEAR(studentT975(c.degrees), c.exact, 2e-6) << c.degrees;
    EXPECT_NEAR(studentT975(100000000), normal975, 1e-7);
}

// Wilson intervals: hand-checked values, and the ends at 0 and all.
TEST(WilsonInterval, KnownValuesAndEnds) {
    const Interval four = wilsonInterval(4, 1000);  // README's 0.4 %
    EXPECT_NEAR(four.low, 0.0015566, 1e-6);
    EXPECT_NEAR(four.high, 0.0102396, 1e-6);
    const Interval none = wilsonInterval(0, 20);
    EXPECT_EQ(none.low, 0);
    EXPECT_NEAR(none.high, 0.161125, 1e-6);
    const Interval all = wilsonInterval(20, 20);
    EXPECT_EQ(all.high, 1);
    EXPECT_NEAR(all.low, 1 - 0.161125, 1e-6);
    const Interval half = wilsonInterval(1, 2);
    EXPECT_NEAR(half.low, 0.094531, 1e-6);
    EXPECT_NEAR(half.high, 0.905469, 1e-6);
}

// Binomial probabilities from the mode outwards sum to 1 and match the
// closed form; they stay finite where (1 - p)^n underflows.
TEST(BinomialProbabilities, ExactRatiosAndNoUnderflow) {
    const std::vector<double> w = binomialProbabilities(4, 0.25);
    const double exact[] = {81.0 / 256, 108.0 / 256, 54.0 / 256, 12.0 / 256, 1.0 / 256};
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(w[k], exact[k], 1e-15) << k;
    const std::vector<double> big = binomialProbabilities(100000, 0.99);
    double total = 0;
    for (double x : big) total += x;
    EXPECT_NEAR(total, 1, 1e-12);
    EXPECT_GT(big[99000], 0.001);
}

// The runs a quantile's claim needs, and order-statistic ranks whose
// confidence is exact: checked against the binomial sum by hand.
TEST(QuantileRanks, RunsNeededAndRanks) {
    EXPECT_EQ(quantileRunsNeeded(0.95), 59);
    EXPECT_EQ(quantileRunsNeeded(0.99), 299);
    EXPECT_EQ(quantileRunsNeeded(0.5), 5);
    EXPECT_EQ(quantileRunsNeeded(0.05), 59);
    EXPECT_FALSE(quantileRanks(58, 0.95));
    const auto at59 = quantileRanks(59, 0.95);
    ASSERT_TRUE(at59);
    EXPECT_EQ(at59->upper, 59);  // the largest run
    // The median of 20 runs: ranks 6 and 15, 95.86 % (the classic table).
    const auto median = quantileRanks(20, 0.5);
    ASSERT_TRUE(median);
    EXPECT_EQ(median->lower, 6);
    EXPECT_EQ(median->upper, 15);
    EXPECT_NEAR(median->confidence, 0.958611, 1e-6);
    for (std::int64_t n : {100, 1000, 10000}) {
        for (double p : {0.05, 0.5, 0.9, 0.95, 0.99}) {
            SCOPED_TRACE(testing::Message() << n << " " << p);
            const auto r = quantileRanks(n, p);
            ASSERT_EQ(r.has_value(), n >= quantileRunsNeeded(p));
            if (!r) continue;
            EXPECT_LE(r->lower, r->upper);
            if (r->upper < n && r->lower > 1) {
                EXPECT_GE(r->confidence, 0.95);
            }
        }
    }
}

}  // namespace
}  // namespace pachisim::analysis
