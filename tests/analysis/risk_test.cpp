// The risk analysis: the bankroll needed, ruin and horizons on hand-made
// day sequences, its checks and limits, and runs that do not depend on the
// executor.
#include "pachisim/analysis/risk.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "pachisim/analysis/days.hpp"
#include "pachisim/fields.hpp"
#include "support/executors.hpp"

namespace pachisim::analysis {
namespace {

using testsupport::BackwardsExecutor;

ParameterTexts withDays(const char* days, const char* playHours = "1") {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = playHours;
    texts.texts[indexOf(Condition::DayCount)] = days;
    return texts;
}

RiskPlan plan(const char* days, std::int64_t runs, std::vector<double> bankrolls = {}) {
    auto p = planRisk(withDays(days), runs, std::move(bankrolls));
    EXPECT_TRUE(p.ok()) << p.error().message;
    return p.value();
}

// A run's money with its days added as runRisk adds them.
RunMoney addedUp(const std::vector<DayCash>& cash, const std::vector<double>& gains) {
    RunMoney money;
    for (std::size_t t = 0; t < cash.size(); ++t) money.addDay(cash[t], gains[t]);
    return money;
}

// need_t = max(0, max over s <= t of (cash_s - W_{s-1})), W_t = W_{t-1} + back_t - cash_t;
// C_t = C_{t-1} + G_t is the net gain, saved balls priced in.
TEST(RunMoney, NeedIsTheLargestCashShortfallSoFar) {
    struct Case {
        const char* what;
        std::vector<DayCash> cash;
        std::vector<double> gains, cumulative, need;
    };
    const Case cases[] = {
        {"one losing day", {{1000, 0}}, {-1000}, {-1000}, {1000}},
        {"no cash needs nothing", {{0, 100}, {0, 200}}, {100, 200}, {100, 300}, {0, 0}},
        {"saved balls that cover the day are not cash", {{0, 0}}, {-187.5}, {-187.5}, {0}},
        {"balls exchanged pay for the next day", {{1000, 6000}, {1000, 0}}, {5000, -1000}, {5000, 4000}, {1000, 1000}},
        {"a win, then a larger loss", {{500, 2500}, {3000, 0}}, {2000, -3000}, {2000, -1000}, {500, 1000}},
        {"losses add up", {{1000, 0}, {2000, 0}, {500, 0}}, {-1000, -2000, -500}, {-1000, -3000, -3500},
         {1000, 3000, 3500}},
        {"a day that wins back its own cash still needs it", {{4000, 5000}, {0, 0}}, {1000, 0}, {1000, 1000},
         {4000, 4000}},
        {"the exchange of a saved-ball day refills the pocket", {{0, 9945}, {10000, 13632}}, {9757.5, 3632},
         {9757.5, 13389.5}, {0, 55}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunMoney money = addedUp(c.cash, c.gains);
        EXPECT_EQ(money.cumulative, c.cumulative);
        EXPECT_EQ(money.need, c.need);
    }
}

// The cash of a day: whole 500-yen units past the saved balls, and the
// balls in hand at closing exchanged.
TEST(DayCash, UnitsPastTheSavedBallsAndTheExchangeAtClosing) {
    struct Case {
        double saved, lowest, balance, cash, back;
    };
    const Case cases[] = {
        {0, -112.5, -112.5, 500, 0},     // nine spins at 20, no hit: one unit
        {0, -125, -125, 1000, 0},        // ten spins: a rest of exactly 125 balls pays two units
        {100, -125, -125, 500, 0},       // 25 balls past the savings: one unit
        {2500, -125, -125, 0, 0},        // the savings cover it: no cash
        {2500, -62.5, 500, 0, 1687.5},   // covered, and 562.5 balls exchanged at 3 yen
        {0, 0, 0, 0, 0},                 // nothing played
        {2500, -2500, 1000, 0, 10500},   // the shortfall equal to the savings is still no cash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowest);
        RunParameters p = parseRunParameters(defaultParameterTexts());
        p.savedBalls = c.saved;
        const DayCash cash = dayCash(DayOutcome{c.balance, c.lowest, 0, 0}, p);
        EXPECT_EQ(cash.cash, c.cash);
        EXPECT_EQ(cash.back, c.back);
    }
}

// Cash bought as the net gain says: back - cash = G.
RunMoney moneyOf(const std::vector<double>& cash, const std::vector<double>& gains) {
    std::vector<DayCash> days;
    for (std::size_t t = 0; t < cash.size(); ++t) days.push_back({cash[t], cash[t] + gains[t]});
    return addedUp(days, gains);
}

template <std::size_t N>
std::array<double, N> values(const std::array<QuantileEstimate, N>& q) {
    std::array<double, N> v{};
    for (std::size_t k = 0; k < N; ++k) v[k] = q[k].value;
    return v;
}

// Four hand-made runs of three days; every expected value worked out by hand
// (percentiles at rank (n - 1) p / 100 of the sorted values).
TEST(SummarizeRisk, RuinAndHorizonsOfHandMadeRuns) {
    const std::vector<RunMoney> runs = {
        moneyOf({1000, 1000, 1000}, {-1000, -1000, -1000}),  // C -1000 -2000 -3000, need 1000 2000 3000
        moneyOf({1000, 0, 0}, {4000, 0, 0}),                 // C 4000 4000 4000,    need 1000 1000 1000
        moneyOf({2000, 500, 0}, {-2000, 2500, 0}),           // C -2000 500 500,     need 2000 2500 2500
        moneyOf({0, 3000, 1000}, {1000, -3000, 500}),        // C 1000 -2000 -1500,  need 0 2000 3000
    };
    const RiskPlan p = plan("3", 4, {0, 999, 2500, 3000});
    SerialExecutor serial;
    const RiskResult r = summarizeRisk(p, 7, runs, serial);

    EXPECT_EQ(r.horizons, (std::vector<std::int32_t>{1, 3}));
    const RiskDay& first = r.onDay(1);  // C sorted -2000 -1000 1000 4000; need sorted 0 1000 1000 2000
    EXPECT_EQ(first.aheadRuns, 2);
    EXPECT_EQ(first.aheadShare, 0.5);
    EXPECT_EQ(first.meanCumulative, 500);
    EXPECT_EQ(values(first.cumulative), (std::array<double, 5>{-1850, -1250, 0, 1750, 3550}));
    EXPECT_EQ(values(first.need.percentiles), (std::array<double, 4>{1000, 1700, 1850, 1970}));
    EXPECT_EQ(first.need.max, 2000);

    const RiskDay& last = r.onDay(3);  // C sorted -3000 -1500 500 4000; need sorted 1000 2500 3000 3000
    EXPECT_EQ(last.aheadRuns, 2);
    EXPECT_EQ(last.meanCumulative, 0);
    EXPECT_EQ(values(last.cumulative), (std::array<double, 5>{-2775, -1875, -500, 1375, 3475}));
    EXPECT_EQ(values(r.need().percentiles), (std::array<double, 4>{2750, 3000, 3000, 3000}));
    EXPECT_EQ(r.need().max, 3000);

    // The fan chart draws the running low -need_t (what ruin is about), not C_t:
    // below -bankroll at the last day lie exactly the ruined runs.
    EXPECT_EQ(first.low, (std::array<double, 5>{-1850, -1250, -1000, -750, -150}));  // -2000 -1000 -1000 0
    EXPECT_EQ(last.low, (std::array<double, 5>{-3000, -3000, -2750, -2125, -1225}));  // -3000 -3000 -2500 -1000

    // Ruined: a need greater than the bankroll (run 2 needs exactly 2500).
    ASSERT_EQ(r.ruin.size(), 4u);
    const std::int64_t ruined[] = {4, 4, 2, 0};
    for (std::size_t k = 0; k < r.ruin.size(); ++k) {
        SCOPED_TRACE(r.ruin[k].bankroll);
        EXPECT_EQ(r.ruin[k].ruinedRuns, ruined[k]);
        EXPECT_EQ(r.ruin[k].share, ruined[k] / 4.0);
    }
}

TEST(ParseBankrolls, OneGroupedAmountOrAListOfDigits) {
    struct Good { const char* text; std::vector<double> amounts; };
    const Good good[] = {
        {"100000", {100000}},
        {"300000,0,100000,100000", {0, 100000, 300000}},
        {"1000000000000", {1e12}},
        {"100,000", {100000}},                 // one grouped amount, never 100 and 0
        {"10,000円", {10000}},
        {"1,000,000", {1000000}},
        {"50000円,100000", {50000, 100000}},   // a list of amounts in digits
        {"100,200", {100200}},                 // grouped: one amount
        {"100,20", {20, 100}},                 // not grouped: a list
        {"100,000,50000", {0, 100, 50000}},    // not grouped as a whole: a list
    };
    for (const Good& g : good) {
        SCOPED_TRACE(g.text);
        const auto parsed = parseBankrolls(g.text);
        ASSERT_TRUE(parsed.ok()) << parsed.error().message;
        EXPECT_EQ(parsed.value(), g.amounts);
    }
    struct Bad { const char* text; const char* reason; };
    const char* shape = "one yen amount such as 100000 or 100,000";
    const Bad bad[] = {
        {"", shape},          // nothing
        {"100000,", shape},   // empty last amount
        {"1e5", shape},       // exponent
        {"-5", shape},        // sign
        {"100 000", shape},   // space
        {"2500.5", shape},    // fraction
        {"円", shape},         // no digits
        {"1000000000001", "more than the largest bankroll"},
        {"12345678901234", "more than the largest bankroll"},  // 14 digits: too large, not malformed
        {"99,999,999,999,999", "more than the largest bankroll"},
        {"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", "21 amounts; at most 20"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.text);
        const auto parsed = parseBankrolls(b.text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.error().kind, ErrorKind::Usage);
        EXPECT_NE(parsed.error().message.find(b.reason), std::string::npos) << parsed.error().message;
    }
}

TEST(PlanRisk, HorizonsUpToTheDays) {
    struct Case { const char* days; std::vector<std::int32_t> horizons; };
    const Case cases[] = {
        {"1", {1}},
        {"7", {1, 7}},
        {"30", {1, 7, 30}},
        {"400", {1, 7, 30, 100, 365, 400}},
        {"1000", {1, 7, 30, 100, 365, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        EXPECT_EQ(plan(c.days, 1).horizons, c.horizons);
    }
}

TEST(PlanRisk, ChecksAndLimits) {
    struct Case { const char* days; std::int64_t runs; const char* playHours; ErrorKind kind; const char* reason; };
    const Case cases[] = {
        {"10", 0, "1", ErrorKind::Usage, "out of range; risk plays 1 to 100000 runs"},
        {"10", 100001, "1", ErrorKind::Usage, "out of range"},
        {"1000", 5001, "1", ErrorKind::Usage, "5001 runs × 1000 days is 5001000 days in all; risk plays at most 5000000"},
        {"10", 10, "0", ErrorKind::BrokenRule, "打つ時間"},
        {"0", 10, "1", ErrorKind::BrokenRule, "日数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const auto p = planRisk(withDays(c.days, c.playHours), c.runs, {});
        ASSERT_FALSE(p.ok());
        EXPECT_EQ(p.error().kind, c.kind);
        EXPECT_NE(p.error().message.find(c.reason), std::string::npos) << p.error().message;
    }
    EXPECT_TRUE(planRisk(withDays("1000"), 5000, {}).ok());
    EXPECT_TRUE(planRisk(withDays("50"), 100000, {}).ok());
}

TEST(RunRisk, SameResultOnAnyExecutor) {
    const RiskPlan p = plan("12", 9, {5000, 20000});
    SerialExecutor serial;
    BackwardsExecutor backwards;
    const auto a = runRisk(p, 4294967290u, serial);
    const auto b = runRisk(p, 4294967290u, backwards);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(a->days.size(), 12u);
    for (std::size_t t = 0; t < a->days.size(); ++t) {
        EXPECT_EQ(a->days[t].meanCumulative, b->days[t].meanCumulative);
        EXPECT_EQ(values(a->days[t].cumulative), values(b->days[t].cumulative));
        EXPECT_EQ(values(a->days[t].need.percentiles), values(b->days[t].need.percentiles));
        EXPECT_EQ(a->days[t].need.max, b->days[t].need.max);
    }
    for (std::size_t k = 0; k < a->ruin.size(); ++k) EXPECT_EQ(a->ruin[k].ruinedRuns, b->ruin[k].ruinedRuns);
    EXPECT_EQ(lastSeed(*a), 2u);  // the seeds wrap around past 2^32 - 1
}

// Runs played in parts (the page's workers) and put together in run order
// are the runs of one call, bit for bit, and summarise as runRisk does.
TEST(PlayRiskRuns, AnySplitGivesTheRunsOfOneCall) {
    const RiskPlan p = plan("9", 7, {3000, 40000});
    SerialExecutor serial;
    const std::uint32_t seed = 4294967293u;  // the seeds wrap around past 2^32 - 1
    const auto whole = runRisk(p, seed, serial);
    ASSERT_TRUE(whole.ok());
    const std::vector<std::vector<std::int64_t>> splits = {
        {0, 7}, {0, 3, 7}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 0, 5, 5, 7}, {0, 6, 7}};
    for (const auto& bounds : splits) {
        SCOPED_TRACE(::testing::PrintToString(bounds));
        std::vector<RunMoney> runs;
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            BackwardsExecutor backwards;
            auto part = playRiskRuns(p, seed, bounds[k], bounds[k + 1], backwards);
            ASSERT_TRUE(part.has_value());
            ASSERT_EQ(part->size(), static_cast<std::size_t>(bounds[k + 1] - bounds[k]));
            runs.insert(runs.end(), part->begin(), part->end());
        }
        const RiskResult merged = summarizeRisk(p, seed, runs, serial);
        ASSERT_EQ(merged.days.size(), whole->days.size());
        for (std::size_t t = 0; t < merged.days.size(); ++t) {
            EXPECT_EQ(merged.days[t].meanCumulative, whole->days[t].meanCumulative);
            EXPECT_EQ(merged.days[t].meanInterval.low, whole->days[t].meanInterval.low);
            EXPECT_EQ(values(merged.days[t].cumulative), values(whole->days[t].cumulative));
            EXPECT_EQ(values(merged.days[t].need.percentiles), values(whole->days[t].need.percentiles));
            EXPECT_EQ(merged.days[t].need.max, whole->days[t].need.max);
            EXPECT_EQ(merged.days[t].low, whole->days[t].low);
            EXPECT_EQ(merged.days[t].aheadRuns, whole->days[t].aheadRuns);
        }
        for (std::size_t k = 0; k < whole->ruin.size(); ++k) {
            EXPECT_EQ(merged.ruin[k].ruinedRuns, whole->ruin[k].ruinedRuns);
            EXPECT_EQ(merged.ruin[k].interval.high, whole->ruin[k].interval.high);
        }
    }
    // Each run of a part is that run of the whole.
    const auto last = playRiskRuns(p, seed, 6, 7, serial);
    const auto all = playRiskRuns(p, seed, 0, 7, serial);
    ASSERT_TRUE(last && all);
    EXPECT_EQ(last->front().cumulative, all->back().cumulative);
    EXPECT_EQ(last->front().need, all->back().need);
}

// One run is the days analysis of its seed: C_t is its cumulative net gain.
TEST(RunRisk, OneRunIsThatRunDayByDay) {
    const RiskPlan p = plan("20", 1);
    SerialExecutor serial;
    const auto risk = runRisk(p, 5489, serial);
    ASSERT_TRUE(risk.ok());
    const DaysReport days = analyzeDays(p.parameters, 5489);
    std::vector<DayCash> cash;
    std::vector<double> gains;
    for (const DayReport& d : days.days) {
        cash.push_back(dayCash(d.outcome, p.parameters));
        gains.push_back(d.outcome.dayNetGain);
    }
    const RunMoney money = addedUp(cash, gains);
    for (std::size_t t = 0; t < days.days.size(); ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_EQ(risk->days[t].meanCumulative, days.cumulative[t]);
        EXPECT_EQ(risk->days[t].cumulative[0].value, days.cumulative[t]);
        EXPECT_EQ(risk->days[t].need.max, money.need[t]);
        EXPECT_EQ(risk->days[t].aheadShare, days.cumulative[t] > 0 ? 1 : 0);
    }
}

// A day covered entirely by the saved balls needs no cash: a bankroll of 0
// is never ruined, whatever the day costs in saved balls.
TEST(RunRisk, SavedBallsAreNotCashToBring) {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::DayCount)] = "1";
    const auto p = planRisk(texts, 1, {0});
    ASSERT_TRUE(p.ok());
    SerialExecutor serial;
    const auto risk = runRisk(*p, 1, serial);
    ASSERT_TRUE(risk.ok());
    const DaysReport days = analyzeDays(p->parameters, 1);
    ASSERT_GT(days.days[0].outcome.dayInvestment, 0);  // the day used saved balls
    ASSERT_LE(-days.days[0].outcome.lowestBalance, p->parameters.savedBalls);
    EXPECT_EQ(risk->need().max, 0);
    EXPECT_EQ(risk->ruin[0].ruinedRuns, 0);
}

// With a precision target the runs stop at the first of 100, 200, 400, ...
// where every ruin share is known well enough, and the result is the
// result of that many runs played at once.
TEST(RunRisk, PrecisionStopsAtADoublingStep) {
    const RiskPlan p = plan("2", 1000, {2000, 100000});
    SerialExecutor serial;
    BackwardsExecutor backwards;
    const auto a = runRisk(p, 77, serial, {}, 0.05);
    const auto b = runRisk(p, 77, backwards, {}, 0.05);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_TRUE(a->precision.met);
    EXPECT_EQ(a->precision.runs, a->runs);
    EXPECT_EQ(a->runs, b->runs);
    EXPECT_TRUE(a->runs == 100 || a->runs == 200 || a->runs == 400 || a->runs == 800);
    for (const Ruin& ruin : a->ruin) EXPECT_LE((ruin.interval.high - ruin.interval.low) / 2, 0.05);
    const auto whole = runRisk(plan("2", a->runs, {2000, 100000}), 77, serial);
    ASSERT_TRUE(whole.ok());
    for (std::size_t k = 0; k < a->ruin.size(); ++k) EXPECT_EQ(a->ruin[k].ruinedRuns, whole->ruin[k].ruinedRuns);
    EXPECT_EQ(values(a->need().percentiles), values(whole->need().percentiles));

    const auto tight = runRisk(plan("2", 150, {2000}), 77, serial, {}, 0.0001);
    ASSERT_TRUE(tight.ok());
    EXPECT_FALSE(tight->precision.met);
    EXPECT_EQ(tight->runs, 150);  // the limit, after the step at 100
}

TEST(RunRisk, CancelStopsTheRunsAndSaysSo) {
    const RiskPlan p = plan("5", 50);
    SerialExecutor serial;
    std::atomic<bool> cancel{false};
    int done = 0;
    const auto risk = runRisk(p, 1, serial, {[&] {
                                                 if (++done == 4) cancel = true;
                                             },
                                             &cancel});
    ASSERT_FALSE(risk.ok());
    EXPECT_EQ(risk.error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(done, 4);
}

}  // namespace
}  // namespace pachisim::analysis
