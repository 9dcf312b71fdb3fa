// The replay against the reference run: random parameter sets, source
// states and money variants, sweep grids of each money condition, and the
// largest run, every tally field and every day report compared bit for bit
// with referencePlayRun played from the same source state.
#include "pachisim/replay.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "run_checks.hpp"
#include "scripted_source.hpp"

namespace pachisim {
namespace {

using testing::describe;
using testing::expectReplayMatches;
using testing::kInf;
using testing::kSanitized;
using testing::randomParameters;
using testing::randomSource;
using testing::supportedLevels;

// `base` with some of its five money conditions drawn afresh from the
// awkward values of randomParameters, and a few more.
RunParameters moneyVariant(std::mt19937_64& random, const RunParameters& base) {
    const RunParameters fresh = randomParameters(random, false);
    RunParameters v = base;
    const auto pick = random();
    if (pick & 1) v.exchangeRate = fresh.exchangeRate;
    if (pick & 2) v.spinRate = fresh.spinRate;
    if (pick & 4) v.ballsPerRound = fresh.ballsPerRound;
    if (pick & 8) v.supportBallDelta = fresh.supportBallDelta;
    if (pick & 16) v.savedBalls = random() % 8 == 0 ? -0.0 : fresh.savedBalls;
    if ((pick & 0xe0) == 0) v.exchangeRate = std::nextafter(v.exchangeRate, 0.0);  // settlement only
    return v;
}

// `base` with what fixes the events changed, so that it must be played.
RunParameters otherEvents(std::mt19937_64& random, const RunParameters& base) {
    RunParameters v = base;
    switch (random() % 3) {
        case 0: v.playHours = base.playHours == 0.2 ? 0.21 : 0.2; break;
        case 1: v.carryOver = 1 - base.carryOver; break;
        default: v.dayCount = base.dayCount == 1 ? 2 : base.dayCount - 1; break;
    }
    return v;
}

TEST(Replay, RandomVariantsMatchTheReference) {
    std::mt19937_64 random(20241212);
    const std::vector<SimdLevel> levels = supportedLevels();
    const int cases = kSanitized ? 500 : 2500;
    RunRecord record;  // reused from case to case, as a sweep reuses it from seed to seed
    for (int i = 0; i < cases; ++i) {
        const RunParameters recorded = randomParameters(random, i % 40 == 0);
        std::vector<RunParameters> variants;
        const auto variantCount = 1 + random() % 6;
        for (std::uint64_t k = 0; k < variantCount; ++k) variants.push_back(moneyVariant(random, recorded));
        if (random() % 3 == 0) variants.push_back(recorded);
        if (random() % 2 == 0) variants.push_back(variants[random() % variants.size()]);  // a duplicate
        if (random() % 10 == 0) variants.push_back(otherEvents(random, recorded));
        std::shuffle(variants.begin(), variants.end(), random);
        const RandomSource start = randomSource(random);
        SCOPED_TRACE("case " + std::to_string(i) + ", recorded " + describe(recorded));
        expectReplayMatches(recorded, variants, start, levels[static_cast<std::size_t>(i) % levels.size()], record);
        if (HasFailure()) break;
    }
}

// value(i) = (from + i * step) / 10^decimals, the double nearest the
// decimal, as a sweep's grid reads it.
std::vector<double> decimalGrid(std::int64_t from, std::int64_t step, int count, int decimals) {
    std::vector<double> grid;
    for (int i = 0; i < count; ++i) {
        grid.push_back(static_cast<double>(from + i * step) / std::pow(10.0, decimals));
    }
    return grid;
}

TEST(Replay, SweepGridsMatchTheReference) {
    struct Grid {
        const char* name;
        double RunParameters::*field;
        std::vector<double> values;
    };
    const Grid grids[] = {
        {"exchange rate 0.1 to 3.0", &RunParameters::exchangeRate, decimalGrid(1, 1, 30, 1)},
        {"spin rate 16.1 to 19.0, costs that round", &RunParameters::spinRate, decimalGrid(161, 1, 30, 1)},
        {"spin rate 16 to 45", &RunParameters::spinRate, decimalGrid(16, 1, 30, 0)},
        {"balls per round 56.3 to 59.2", &RunParameters::ballsPerRound, decimalGrid(563, 1, 30, 1)},
        {"balls per round 60 to 89", &RunParameters::ballsPerRound, decimalGrid(60, 1, 30, 0)},
        {"support delta -1.5 to 1.4", &RunParameters::supportBallDelta, decimalGrid(-15, 1, 30, 1)},
        {"support delta -10 to 10", &RunParameters::supportBallDelta, decimalGrid(-10, 1, 21, 0)},
        {"saved balls 0 to 2900", &RunParameters::savedBalls, decimalGrid(0, 100, 30, 0)},
    };
    RunParameters base = parseRunParameters(defaultParameterTexts());
    base.dayCount = kSanitized ? 6 : 25;
    RunRecord record;
    int round = 0;
    for (const Grid& grid : grids) {
        for (const std::int32_t carryOver : {0, 1}) {
            SCOPED_TRACE(std::string(grid.name) + ", carry-over " + std::to_string(carryOver));
            RunParameters recorded = base;
            recorded.carryOver = carryOver;
            std::vector<RunParameters> variants;
            for (const double value : grid.values) {
                RunParameters v = recorded;
                v.*grid.field = value;
                variants.push_back(v);
            }
            RandomSource start;
            start.seed(static_cast<std::uint32_t>(1000 + round++));
            expectReplayMatches(recorded, variants, start, bestSimdLevel(), record);
        }
    }
}

// Hundreds of values of one sweep in one replay: many vectors of groups,
// and more lanes than the table of each day's first run holds in full.
TEST(Replay, HundredsOfVariantsAtOnce) {
    RunParameters recorded = parseRunParameters(defaultParameterTexts());
    recorded.playHours = 20;
    recorded.dayCount = 6;  // the sixth day's first run, 476 spins, is longer than the table holds
    std::vector<RunParameters> variants;
    for (int i = 0; i < 700; ++i) {
        RunParameters v = recorded;
        v.spinRate = 15.5 + 0.037 * i;
        v.supportBallDelta = i % 3 == 0 ? -0.3 : 0;
        v.savedBalls = i % 5 == 0 ? 0 : 2500;
        variants.push_back(v);
    }
    RandomSource start;
    start.seed(99);
    RunRecord record;
    expectReplayMatches(recorded, variants, start, bestSimdLevel(), record);
}

TEST(Replay, LargestRunMatchesTheReference) {
    RunParameters recorded = parseRunParameters(defaultParameterTexts());
    recorded.playHours = 20;
    if (kSanitized) recorded.dayCount = 60;
    std::vector<RunParameters> variants(4, recorded);
    variants[0].spinRate = 17.3;
    variants[1].ballsPerRound = 56.3;
    variants[1].supportBallDelta = -0.7;
    variants[2].exchangeRate = 2.7;
    variants[2].savedBalls = 0;
    variants[3].spinRate = kInf;
    variants[3].savedBalls = kInf;
    RandomSource start;
    start.seed(5489);
    RunRecord record;
    expectReplayMatches(recorded, variants, start, bestSimdLevel(), record);
    // Some 119,000 events of 4 bytes for five million spins.
    EXPECT_LT(record.events.size(), std::size_t{130000});
    EXPECT_EQ(record.days.size(), static_cast<std::size_t>(recorded.dayCount));
}

TEST(Replay, WholeRunFiguresSeeded5489) {
    // The machine's reference figures, as in the run tests, all replayed
    // from one record of the default run.
    const RunParameters defaults{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 12, .savedBalls = 2500, .carryOver = 1, .dayCount = 1000};
    const RunParameters variants[] = {
        defaults,
        RunParameters{.exchangeRate = 4.0, .spinRate = 17.3, .ballsPerRound = 0, .supportBallDelta = -10,
                      .playHours = 12, .savedBalls = 0, .carryOver = 1, .dayCount = 1000},
        RunParameters{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
                      .playHours = 12, .savedBalls = 2500, .carryOver = 0, .dayCount = 1000},
    };
    RandomSource source;
    source.seed(5489);
    const RunRecord record = recordRun(defaults, source);
    std::vector<RunTally> tallies(std::size(variants));
    replayRun(record, variants, tallies);
    EXPECT_EQ(summarizeRun(tallies[0], 1000), (RunResults{35, 1905, 100059, 17953, 80000, 9821}));
    EXPECT_EQ(summarizeRun(tallies[2], 1000), (RunResults{35, 1879, 102318, 18577, 92000, 8561}));
    RandomSource again;
    again.seed(5489);
    EXPECT_EQ(summarizeRun(tallies[1], 1000), referenceRunSimulation(variants[1], again));
}

// A day of one Normal spin that hits 0 rounds, then 12 support misses
// that lose balls and a hit into TimeShortening, then its 40 misses: only
// the Normal spin samples the lowest balance, however low the 53 support
// spins take the balance.
TEST(Replay, SupportSpinsDoNotSampleTheLowestBalance) {
    std::vector<std::uint32_t> outputs = {testing::outputForNumber(60, normalLotteryLimit)};
    for (int i = 0; i < 12; ++i) outputs.push_back(0xffffffffu);  // misses
    outputs.push_back(testing::outputForNumber(70, probabilityChangeLotteryLimit));
    for (int i = 0; i < 40; ++i) outputs.push_back(0xffffffffu);
    const RandomSource start = testing::scriptedSource(outputs);
    const RunParameters recorded{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 0.004, .savedBalls = 0, .carryOver = 1, .dayCount = 1};
    std::vector<RunParameters> variants(2, recorded);
    variants[0].supportBallDelta = -10;  // exact sums
    variants[1].spinRate = 17.3;        // sums that round
    variants[1].supportBallDelta = -9.7;
    RunRecord record;
    expectReplayMatches(recorded, variants, start, bestSimdLevel(), record);
    std::vector<RunTally> tallies(2);
    std::vector<DayReport> days(2);
    replayRun(record, variants, tallies, [&](std::size_t i, const DayReport& d) { days.at(i) = d; });
    EXPECT_EQ(days[0].spins, 54);
    EXPECT_EQ(days[0].outcome.lowestBalance, -12.5);
    EXPECT_EQ(days[0].outcome.ballBalance, -12.5 - 13 * 10 + 7 * 71 - 40 * 10);
    EXPECT_EQ(days[1].outcome.lowestBalance, -250 / 17.3);
}

TEST(Replay, SameEventsAsksForEqualHoursCarryOverAndDays) {
    const RunParameters a{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 12, .savedBalls = 2500, .carryOver = 1, .dayCount = 1000};
    struct Case {
        RunParameters b;
        bool same;
        const char* why;
    };
    const Case cases[] = {
        {a, true, "the same parameters"},
        {{0.1, kInf, 0, -10, 12, kInf, 1, 1000}, true, "every money condition differs"},
        {{3.0, 20.0, 71.0, 0, 12.000000001, 2500, 1, 1000}, false, "other hours"},
        {{3.0, 20.0, 71.0, 0, 12, 2500, 0, 1000}, false, "no carry-over"},
        {{3.0, 20.0, 71.0, 0, 12, 2500, 1, 999}, false, "other days"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(sameEvents(a, c.b), c.same);
        EXPECT_EQ(sameEvents(c.b, a), c.same);
    }
}

TEST(Replay, VariantsWithOtherEventsArePlayedFromTheRecordedStart) {
    const RunParameters recorded{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 2, .savedBalls = 2500, .carryOver = 1, .dayCount = 20};
    std::vector<RunParameters> variants = {recorded, recorded, recorded, recorded};
    variants[1].playHours = 3;
    variants[2].carryOver = 0;
    variants[3].dayCount = 7;
    RandomSource start;
    start.seed(42);
    RunRecord record;
    expectReplayMatches(recorded, variants, start, bestSimdLevel(), record);
}

TEST(Replay, OnlyAsManyVariantsAsTalliesAreReplayed) {
    const RunParameters p{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 1, .savedBalls = 2500, .carryOver = 1, .dayCount = 3};
    RandomSource source;
    source.seed(7);
    const RunRecord record = recordRun(p, source);
    const std::vector<RunParameters> variants(3, p);
    RunTally untouched;
    untouched.sumNetGain = 12345;
    std::vector<RunTally> tallies(2);
    std::size_t days = 0;
    replayRun(record, variants, tallies, [&](std::size_t i, const DayReport&) {
        EXPECT_LT(i, 2u);
        ++days;
    });
    EXPECT_EQ(days, 6u);
    std::vector<RunTally> more(5, untouched);
    replayRun(record, std::span(variants).first(2), more);
    EXPECT_EQ(more[2].sumNetGain, 12345);
    EXPECT_EQ(more[4].sumNetGain, 12345);
    replayRun(record, {}, more);  // nothing to replay
    EXPECT_EQ(more[0].sumNetGain, tallies[0].sumNetGain);
}

}  // namespace
}  // namespace pachisim
