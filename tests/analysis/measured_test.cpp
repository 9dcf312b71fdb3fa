// The measured spin rate: the posterior against independently computed
// beta quantiles and tails, the posterior mean of a curve, the search for
// more counting, the checks of the counts, and the break-even sweep.
#include "pachisim/analysis/measured.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "pachisim/fields.hpp"

namespace pachisim::analysis {
namespace {

// Within `relative` of `expected`: the beta functions are computed to a few
// units in the last place, not exactly.
void expectNear(double actual, double expected, double relative) {
    EXPECT_NEAR(actual, expected, std::abs(expected) * relative) << "expected " << expected;
}

// Reference values from tests/analysis/beta_references.py (mpmath 1.3, 50
// digits): Beta(a, b) quantiles by bisection of the regularised incomplete
// beta function, checked against a second method for the small cases.
TEST(SpinRatePosterior, QuantilesAreThoseOfTheBeta) {
    struct Case { double spins, balls, probability, share; };
    const Case cases[] = {
        {210, 2500, 0.025, 0.073606731248342384779},  // 210 spins for 10000 yen
        {210, 2500, 0.05, 0.075229229158959122384},
        {210, 2500, 0.5, 0.084055494732119157357},
        {210, 2500, 0.95, 0.093481546519372635256},
        {210, 2500, 0.975, 0.095355708420755325625},
        {0, 100, 0.05, 0.000019611417456609755159},   // no spin at all
        {0, 100, 0.5, 0.0022664292285300025705},
        {0, 100, 0.95, 0.01897688770307348854},
        {50, 50, 0.05, 0.9624988648599629184},        // every ball a spin
        {50, 50, 0.5, 0.99548356384642325256},
        {4000, 50000, 0.025, 0.077646348701176346529},  // 200000 yen of counting
        {4000, 50000, 0.975, 0.082402273627347925204},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spins << " of " << c.balls << " at " << c.probability);
        const SpinRatePosterior p = spinRatePosterior(c.spins, c.balls);
        EXPECT_EQ(p.a, c.spins + 0.5);
        EXPECT_EQ(p.b, c.balls - c.spins + 0.5);
        expectNear(spinRateQuantile(p, c.probability), 250 * c.share, 1e-11);
    }
}

TEST(SpinRatePosterior, ChanceAboveARate) {
    struct Case { double spins, balls, rate, above; };
    const Case cases[] = {
        {210, 2500, 17.74, 0.99349342993218926318},
        {36, 500, 17.74, 0.54589398870846432654},
        {0, 100, 17.5, 0.00013643878052009540393},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spins);
        expectNear(probabilityAbove(spinRatePosterior(c.spins, c.balls), c.rate), c.above, 1e-11);
    }
    const SpinRatePosterior p = spinRatePosterior(3, 10);
    EXPECT_EQ(probabilityAbove(p, 0), 1);
    EXPECT_EQ(probabilityAbove(p, -4), 1);
    EXPECT_EQ(probabilityAbove(p, 250), 0);
    EXPECT_EQ(spinRateDensity(p, 0), 0);
    EXPECT_EQ(spinRateDensity(p, 250), 0);
    EXPECT_GT(spinRateDensity(p, 75), 0);
}

// The curve through (16, -10000), (18, 1000), (20, 9000), (40, 50000),
// held at its end values outside them (never extended along a line, which
// gave -698.9 for the second); references by numerical integration (mpmath).
TEST(PosteriorMeanOfCurve, AgainstNumericalIntegration) {
    const std::vector<double> rates{16, 18, 20, 40}, values{-10000, 1000, 9000, 50000};
    expectNear(posteriorMeanOfCurve(spinRatePosterior(210, 2500), rates, values), 10785.95034925597781242, 1e-10);
    expectNear(posteriorMeanOfCurve(spinRatePosterior(36, 500), rates, values), 1157.087473113643038237, 1e-10);
}

TEST(PosteriorMeanOfCurve, LinesAndConstants) {
    const SpinRatePosterior p = spinRatePosterior(120, 1250);
    // A straight line, given on any grid, has the mean alpha + beta E[rate], E[rate] = 250 a / (a + b).
    const double meanRate = 250 * p.a / (p.a + p.b);
    expectNear(posteriorMeanOfCurve(p, std::vector<double>{1, 17, 249}, std::vector<double>{-38000, -6000, 458000}),
               -40000 + 2000 * meanRate, 1e-12);
    expectNear(posteriorMeanOfCurve(p, std::vector<double>{16, 40}, std::vector<double>{1234, 1234}), 1234, 1e-12);
    // Nearly all of this posterior (24 +- 2.1) lies between 16 and 40.
    EXPECT_LT(shareOutside(p, 16, 40), 1e-4);
    expectNear(shareOutside(p, 24, 40), 1 - probabilityAbove(p, 24) + probabilityAbove(p, 40), 1e-12);
}

// The share of predicted counts that settle, against a direct sum of the
// beta-binomial probabilities (lgamma) and the chance after each count.
TEST(SettledShare, IsTheBetaBinomialMassOfTheSettlingCounts) {
    const SpinRatePosterior p = spinRatePosterior(40, 500);
    const double m = 400, border = 17.74;
    double settled = 0;
    for (double k = 0; k <= m; ++k) {
        const double logWeight = std::lgamma(m + 1) - std::lgamma(k + 1) - std::lgamma(m - k + 1) +
                                 std::lgamma(k + p.a) + std::lgamma(m - k + p.b) - std::lgamma(m + p.a + p.b) -
                                 (std::lgamma(p.a) + std::lgamma(p.b) - std::lgamma(p.a + p.b));
        const double chance = probabilityAbove(SpinRatePosterior{p.a + k, p.b + m - k}, border);
        if (chance >= 0.95 || chance <= 0.05) settled += std::exp(logWeight);
    }
    EXPECT_NEAR(settledShare(p, m, border, 0), settled, 1e-9);
    EXPECT_EQ(settledShare(spinRatePosterior(210, 2500), 0, border, 0), 1);  // settled already
    EXPECT_EQ(settledShare(p, 0, border, 0), 0);
}

// The fault: "count X more to be 95 % sure" assumed the extra count comes
// out at the measured rate, and only about half of the ways it can go on
// reach 95 % (40 spins for 2000 yen against 17.74 advised 6,940 yen). The
// advice now settles 80 % of them: checked by drawing the true rate from
// the posterior and the extra count from it.
TEST(MoreCounting, TheAdviceSettlesEightyPercentOfTheCountsToCome) {
    const double spins = 40, yen = 2000, border = 17.74;
    const SpinRatePosterior p = spinRatePosterior(spins, yen / 4);
    const double old = settledShare(p, 6940 / 4.0, border, 0);
    EXPECT_GT(old, 0.4);
    EXPECT_LT(old, 0.6);

    const MoreCounting more = moreCounting(spins, yen, border);
    ASSERT_TRUE(more.yen.has_value());
    EXPECT_EQ(std::fmod(*more.yen, 4), 0);
    EXPECT_EQ(*more.spins, spins * *more.yen / yen);
    EXPECT_GE(*more.settled, 0.8);
    EXPECT_LT(settledShare(p, (*more.yen - 4) / 4, border, 0), 0.8);

    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> uniform(0, 1);
    const double balls = *more.yen / 4;
    int settled = 0;
    constexpr int kDraws = 4000;
    for (int i = 0; i < kDraws; ++i) {
        const double rate = spinRateQuantile(p, uniform(random));
        std::binomial_distribution<long long> count(static_cast<long long>(balls), rate / 250);
        const auto k = static_cast<double>(count(random));
        const double chance = probabilityAbove(SpinRatePosterior{p.a + k, p.b + balls - k}, border);
        if (chance >= 0.95 || chance <= 0.05) ++settled;
    }
    const Interval share = wilsonInterval(settled, kDraws);
    EXPECT_LE(share.low, 0.8 + 0.01) << settled;
    EXPECT_GE(share.high, 0.8) << settled;
}

TEST(MoreCounting, SettledAlreadyOrNeverWithinTheLimit) {
    const MoreCounting decided = moreCounting(210, 10000, 17.74);  // 99.3 % already
    EXPECT_EQ(decided.goal, CountingGoal::Above);
    EXPECT_EQ(decided.yen, 0);
    EXPECT_EQ(decided.spins, 0);
    const MoreCounting low = moreCounting(0, 4000, 17.74);
    EXPECT_EQ(low.goal, CountingGoal::Below);
    EXPECT_EQ(low.yen, 0);
    // A rate right at the break-even is settled by counting on: the true rate differs.
    const MoreCounting equal = moreCounting(89, 5000, 17.8);
    ASSERT_TRUE(equal.yen.has_value());
    EXPECT_GT(*equal.yen, 0);
    // A break-even known only to +-5 cannot be settled by counting alone.
    const MoreCounting vague = moreCounting(71, 4000, 17.7499, 5);
    EXPECT_FALSE(vague.yen.has_value());
    // A tiny break-even is beaten already: 100 %, and nothing more to count.
    const MoreCounting tiny = moreCounting(40, 2000, 1e-25);
    EXPECT_EQ(tiny.yen, 0);
    EXPECT_EQ(tiny.goal, CountingGoal::Above);
}

// The break-even's own error: the chance is the average over B ~ Normal,
// which pulls a count near the border towards 50 %.
TEST(ProbabilityAbove, FoldsInTheBreakEvensError) {
    const SpinRatePosterior p = spinRatePosterior(1850, 25000);  // 18.5 a thousand yen
    const double sure = probabilityAbove(p, 17.74);
    const double folded = probabilityAbove(p, 17.74, 0.4);
    EXPECT_GT(sure, folded);
    EXPECT_GT(folded, 0.5);
    EXPECT_EQ(probabilityAbove(p, 17.74, 0), sure);
    // Against a finer quadrature of the same integral.
    expectNear(folded, probabilityAbove(p, 17.74, 0.4, 20000), 1e-5);
}

MeasuredRequest request(std::string spins, std::string yen, std::string breakEven = "17.7") {
    MeasuredRequest r;
    r.texts = defaultParameterTexts();
    r.texts.texts[indexOf(Condition::PlayHours)] = "1";
    r.texts.texts[indexOf(Condition::DayCount)] = "3";
    r.spins = std::move(spins);
    r.yen = std::move(yen);
    r.breakEven = std::move(breakEven);
    r.runs = 2;
    return r;
}

TEST(PlanMeasured, CountsAndBreakEvenAreChecked) {
    struct Case { MeasuredRequest request; const char* reason; };
    const Case cases[] = {
        {request("", "1000"), "--spins: give the spins you counted"},
        {request("-3", "1000"), "--spins: '-3' is negative"},
        {request("2.5", "1000"), "--spins: '2.5' is not a whole number of spins"},
        {request("21O", "1000"), "'21O' is not a whole number"},
        {request(" 21", "1000"), "' 21' is not a whole number"},
        {request("21", "-1000"), "--yen: '-1000' is negative"},
        {request("21", "1000.0"), "--yen: '1000.0' is not a whole number of yen"},
        {request("21", "0"), "--yen: the yen counted must be more than 0"},
        {request("21", "1002"), "--yen: 1002 is not a multiple of 4 yen"},
        {request("21", "100000004"), "--yen: 100000004 is more than 100000000 yen"},
        {request("21", "10000000000000"), "--yen: '10000000000000' is too large"},
        {request("251", "1000"), "--spins: 251 spins from 1000 yen (250 balls) is more than one spin a ball"},
        {request("21", "1000", "abc"), "--break-even: 'abc' is not a plain decimal number"},
        {request("21", "1000", "1e2"), "not a plain decimal number"},
        {request("21", "1000", "17.7.1"), "not a plain decimal number"},
        {request("21", "1000", "-17"), "not a plain decimal number"},
        {request("21", "1000", "."), "not a plain decimal number"},
        {request("21", "1000", "0"), "--break-even: 0 is out of range"},
        {request("21", "1000", "250.5"), "--break-even: 250.5 is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto p = planMeasured(c.request);
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().kind, ErrorKind::Usage);
        EXPECT_NE(p.error().message.find(c.reason), std::string::npos) << p.error().message;
    }
    const auto fine = planMeasured(request("0250", "1000", "250"));  // leading zeros; every ball a spin
    ASSERT_TRUE(fine.ok()) << fine.error().message;
    EXPECT_EQ(fine->spins, 250);
    EXPECT_EQ(fine->balls, 250);
    EXPECT_EQ(fine->breakEven, 250);
    EXPECT_FALSE(fine->sweep.has_value());
}

TEST(PlanMeasured, ConditionsAndTheSweep) {
    MeasuredRequest r = request("21", "1000", "");
    r.texts.texts[indexOf(Condition::SpinRate)] = "1";  // not read: the spin rate is what was measured
    const auto p = planMeasured(r);
    ASSERT_TRUE(p.ok()) << p.error().message;
    ASSERT_TRUE(p->sweep.has_value());
    EXPECT_EQ(p->sweep->gridParameters.size(), 25u);  // 16 to 40
    EXPECT_EQ(p->sweep->runs, 2);
    r.texts.texts[indexOf(Condition::BallsPerRound)] = "201";
    const auto broken = planMeasured(r);
    ASSERT_FALSE(broken.ok());
    EXPECT_EQ(broken.error().kind, ErrorKind::BrokenRule);
    r = request("21", "1000", "");
    r.runs = 40001;  // 25 rates × 40001 runs
    const auto many = planMeasured(r);
    ASSERT_FALSE(many.ok());
    EXPECT_NE(many.error().message.find("the break-even sweep plays 25 spin rates × 40001 runs, 1000025 runs in all"),
              std::string::npos)
        << many.error().message;
    EXPECT_EQ(many.error().key, "error.measured.sweepRuns");
}

TEST(RunMeasured, WithAGivenBreakEvenNothingIsPlayed) {
    const auto p = planMeasured(request("210", "10000", "17.74"));
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    int runs = 0;
    const auto m = runMeasured(*p, 1, serial, {[&] { ++runs; }, nullptr});
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(m->measuredRate, 21);
    EXPECT_EQ(m->breakEven, 17.74);
    EXPECT_EQ(m->aboveBreakEven, probabilityAbove(m->posterior, 17.74));
    EXPECT_EQ(m->median, spinRateQuantile(m->posterior, 0.5));
    EXPECT_LT(m->low95, m->low90);
    EXPECT_LT(m->high90, m->high95);
    EXPECT_FALSE(m->expectedDailyNetGain.has_value());
    EXPECT_EQ(m->more.yen, 0);
}

TEST(RunMeasured, TheSweepGivesBreakEvenAndExpectedGain) {
    const auto p = planMeasured(request("36", "2000", ""));
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto m = runMeasured(*p, 5489, serial);
    ASSERT_TRUE(m.ok());
    const auto sweep = runSweep(*p->sweep, 5489, serial);
    ASSERT_TRUE(sweep.ok() && sweep->breakEven.has_value());
    EXPECT_EQ(m->breakEven, sweep->breakEven->value);
    EXPECT_GT(m->breakEvenError, 0);
    EXPECT_EQ(m->aboveBreakEven, probabilityAbove(m->posterior, *m->breakEven, m->breakEvenError));
    std::vector<double> rates, means;
    for (std::size_t g = 0; g < sweep->values.size(); ++g) {
        rates.push_back(sweep->vary.grid[g].value);
        means.push_back(sweep->values[g].daily.mean);
    }
    EXPECT_EQ(m->expectedDailyNetGain, posteriorMeanOfCurve(m->posterior, rates, means));
    EXPECT_EQ(m->expectedHourly, *m->expectedDailyNetGain / 1);
    EXPECT_EQ(m->outsideGrid, shareOutside(m->posterior, 16, 40));
    ASSERT_TRUE(m->sweep.has_value());
    EXPECT_EQ(m->sweep->values.size(), 25u);
}

// A high rate gets a grid that covers its posterior: no straight line past 40.
TEST(RunMeasured, TheGridCoversThePosterior) {
    EXPECT_EQ(breakEvenGridFor(spinRatePosterior(95, 1250)), "spin-rate=16:40:1");
    const auto p = planMeasured(request("500", "5000", ""));  // 100 a thousand yen
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto m = runMeasured(*p, 5489, serial);
    ASSERT_TRUE(m.ok());
    ASSERT_EQ(m->sweep->values.size(), 25u);
    EXPECT_GT(m->sweep->vary.grid.back().value, spinRateQuantile(m->posterior, 0.9995));
    EXPECT_LT(*m->outsideGrid, 0.001);
}

// One run of two days gives a break-even with a wide error: a machine at
// 20 is not called "95 % sure not to beat it" (the true chance is 13.5 %).
TEST(RunMeasured, AFewRunsGiveAnUncertainBreakEven) {
    MeasuredRequest r;
    r.texts = defaultParameterTexts();
    r.texts.texts[indexOf(Condition::DayCount)] = "2";
    r.spins = "2000";
    r.yen = "100000";
    r.runs = 1;
    const auto p = planMeasured(r);
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto m = runMeasured(*p, 3, serial);
    ASSERT_TRUE(m.ok());
    ASSERT_TRUE(m->breakEven.has_value());
    EXPECT_GT(m->breakEvenError, 0.5);
    EXPECT_GT(*m->aboveBreakEven, 0.05);
    EXPECT_LT(*m->aboveBreakEven, 0.95);
}

}  // namespace
}  // namespace pachisim::analysis

namespace pachisim::analysis {
namespace {

// The yen counted read as a yen amount: grouped digits and 円 are one amount.
TEST(PlanMeasured, YenAreReadAsAnAmount) {
    for (const char* text : {"10000", "10,000", "10,000円", "10000円"}) {
        MeasuredRequest r;
        r.texts = defaultParameterTexts();
        r.spins = "210";
        r.yen = text;
        r.breakEven = "17.74";
        const auto p = planMeasured(r);
        ASSERT_TRUE(p.ok()) << text << ": " << p.error().message;
        EXPECT_EQ(p->yen, 10000) << text;
    }
    for (const char* text : {"10,00", "1,0000", "10.000", "円"}) {
        MeasuredRequest r;
        r.texts = defaultParameterTexts();
        r.spins = "210";
        r.yen = text;
        r.breakEven = "17.74";
        EXPECT_FALSE(planMeasured(r).ok()) << text;
    }
}

// A given break-even is shown as it was typed: 0.000001 is not "0.00".
TEST(RunMeasured, AGivenBreakEvenKeepsItsText) {
    MeasuredRequest r;
    r.texts = defaultParameterTexts();
    r.spins = "40";
    r.yen = "2000";
    r.breakEven = "0.000001";
    const auto p = planMeasured(r);
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto m = runMeasured(*p, 1, serial);
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m->breakEvenText, "0.000001");
    EXPECT_EQ(m->more.yen, 0);  // beaten already: nothing more to count
}

}  // namespace
}  // namespace pachisim::analysis

namespace pachisim::analysis {
namespace {

// A border below the swept rates still gets its chance: at least that of
// beating the lowest rate swept.
TEST(RunMeasured, ABorderBelowTheGridGetsABound) {
    MeasuredRequest r;
    r.texts = defaultParameterTexts();
    r.texts.texts[indexOf(Condition::ExchangeRate)] = "4";
    r.texts.texts[indexOf(Condition::BallsPerRound)] = "90";
    r.texts.texts[indexOf(Condition::PlayHours)] = "2";
    r.texts.texts[indexOf(Condition::DayCount)] = "10";
    r.spins = "95";
    r.yen = "5000";
    r.runs = 5;
    const auto p = planMeasured(r);
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto m = runMeasured(*p, 1, serial);
    ASSERT_TRUE(m.ok());
    ASSERT_FALSE(m->breakEven.has_value());
    EXPECT_EQ(m->bound, MeasuredResult::Bound::BelowGrid);
    ASSERT_TRUE(m->aboveBreakEven.has_value());
    EXPECT_EQ(*m->aboveBreakEven, probabilityAbove(m->posterior, 16));
}

}  // namespace
}  // namespace pachisim::analysis
