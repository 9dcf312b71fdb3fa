// Machines unlike ミラクシオ on every path: random machines (other odds and
// lottery scales, separate support tables, ST caps, 時短 per outcome and of
// 0 spins, TimeShortening at odds of its own, time triggers) played on the
// reference path, the fast path at every level and the replay, compared bit
// for bit; and scripted spins that show each rule of the generalised model.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/replay.hpp"
#include "run_checks.hpp"
#include "scripted_source.hpp"

namespace pachisim {
namespace {

using testing::describe;
using testing::expectSameDays;
using testing::expectSameTally;
using testing::kSanitized;
using testing::Played;
using testing::playReference;
using testing::randomParameters;
using testing::randomSource;
using testing::supportedLevels;

template <class T>
T pickOf(std::mt19937_64& random, std::initializer_list<T> values) {
    return *(values.begin() + static_cast<std::ptrdiff_t>(random() % values.size()));
}

// `count` shares that add up to `scale`, some of them 0.
std::vector<std::int32_t> randomShares(std::mt19937_64& random, std::size_t count, std::int32_t scale) {
    std::vector<std::int32_t> cuts{0, scale};
    for (std::size_t i = 1; i < count; ++i) cuts.push_back(static_cast<std::int32_t>(random() % (scale + 1ull)));
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::int32_t> shares;
    for (std::size_t i = 1; i < cuts.size(); ++i) shares.push_back(cuts[i] - cuts[i - 1]);
    return shares;
}

// A table whose chains end: at least one row in four sends the machine to
// a short stretch of TimeShortening, or the caps stay small.
std::vector<OutcomeRow> randomTable(std::mt19937_64& random, std::int32_t scale, bool shortCaps) {
    const std::size_t rows = 1 + random() % 5;
    std::vector<OutcomeRow> table;
    for (const std::int32_t share : randomShares(random, rows, scale)) {
        OutcomeRow row;
        row.share = share;
        row.rounds = pickOf(random, {0, 1, 3, 4, 7, 10, 15, 16, 100, static_cast<int>(random() % 101)});
        row.next = random() % 2 == 0 ? PlayMode::ProbabilityChange : PlayMode::TimeShortening;
        if (row.next == PlayMode::ProbabilityChange && random() % 2 == 0) {
            row.highSpins = shortCaps ? pickOf(random, {1, 2, 5, 30}) : pickOf(random, {1, 10, 130, 163, 10000});
        }
        if (row.next == PlayMode::TimeShortening && random() % 2 == 0) {
            row.shortSpins = pickOf(random, {0, 0, 1, 5, 7, 40, 100});
        }
        table.push_back(row);
    }
    return table;
}

MachineDescription randomMachine(std::mt19937_64& random) {
    MachineDescription d;
    d.name = "試験機 " + std::to_string(random() % 1000);
    d.lotteryScale = pickOf(random, {1, 3, 7, 100, 100, 1000, 65536, 1000000});
    const double most = 2147483647.0 / d.lotteryScale;
    auto odds = [&] {
        const double o = pickOf(random, {128.5, 12.85, 319.7, 99.9, 1.5, 2.0, 7.0, 39.9,
                                         std::uniform_real_distribution<double>(1.01, 400)(random)});
        return std::min(o, most * 0.99);
    };
    d.normalOdds = odds();
    d.highOdds = odds();
    if (random() % 3 == 0) d.shortOdds = random() % 2 == 0 ? *d.highOdds : odds();
    // Short caps where ProbabilityChange draws often, so that a chain ends.
    const bool shortCaps = *d.highOdds < 20;
    d.highSpinCap = shortCaps ? pickOf(random, {1, 3, 20}) : pickOf(random, {1, 50, 130, 10000});
    d.shortSpins = pickOf(random, {0, 1, 7, 40, 100});
    if (random() % 2 == 0) d.shortSpinsAfterCap = pickOf(random, {0, 1, 40});
    d.normalOutcome = randomTable(random, d.lotteryScale, shortCaps);
    if (random() % 2 == 0) d.supportOutcome = randomTable(random, d.lotteryScale, shortCaps);
    if (random() % 3 == 0) {
        d.timeTrigger = TimeTrigger{pickOf(random, {1, 2, 10, 100, 950}), pickOf(random, {1, 3, 40, 1200})};
    }
    d.ballsPerRound = pickOf(random, {71.0, 140.0, 0.0});
    return d;
}

// The fast run at `level` and the replay of money variants agree with the
// reference run of each, bit for bit, and leave the source where it does.
void expectEveryPathAgrees(const RunParameters& p, const std::vector<RunParameters>& variants,
                           const RandomSource& start, SimdLevel level) {
    RunRecord record;
    const Played reference = testing::expectReplayMatches(p, variants, start, level, record, {level});
    RandomSource fast = start;
    std::vector<DayReport> fastDays;
    const RunTally fastTally = simulateRun(p, fast, [&](const DayReport& d) { fastDays.push_back(d); }, level);
    expectSameTally(fastTally, reference.tally);
    expectSameDays(fastDays, reference.days);
    EXPECT_EQ(fast.position, reference.source.position);
    EXPECT_EQ(fast.words, reference.source.words);
}

TEST(MachinePaths, RandomMachinesAgreeOnEveryPath) {
    std::mt19937_64 random(20261218);
    const std::vector<SimdLevel> levels = supportedLevels();
    const int cases = kSanitized ? 400 : 2000;
    for (int i = 0; i < cases; ++i) {
        // Machines whose chains would hardly ever end are refused; draw again.
        MachineDescription description = randomMachine(random);
        while (const auto problem = checkMachineDescription(description)) {
            ASSERT_EQ(problem->messageKey, "machine.error.endless") << problem->key << " " << problem->english;
            description = randomMachine(random);
        }
        const auto machine = compileMachine(description);
        RunParameters p = randomParameters(random, false);
        p.machine = machine.get();
        std::vector<RunParameters> variants;
        for (int k = 0; k < 3; ++k) {
            RunParameters v = randomParameters(random, false);
            v.playHours = p.playHours;
            v.carryOver = p.carryOver;
            v.dayCount = p.dayCount;
            v.machine = machine.get();
            variants.push_back(v);
        }
        variants.push_back(p);
        RunParameters other = p;
        other.machine = nullptr;  // ミラクシオ: played in full from the record's start
        variants.push_back(other);
        const RandomSource start = randomSource(random);
        SCOPED_TRACE("case " + std::to_string(i) + ": " + describe(p));
        expectEveryPathAgrees(p, variants, start, levels[static_cast<std::size_t>(i) % levels.size()]);
        if (HasFailure()) break;
    }
}

// Every built-in machine, a long run at the defaults of both carry-overs.
TEST(MachinePaths, BuiltinMachinesAgreeOnEveryPath) {
    for (const BuiltinMachine& builtin : builtinMachines()) {
        const auto machine = compileMachine(builtin.description(), std::string(builtin.id));
        for (const std::int32_t carryOver : {0, 1}) {
            SCOPED_TRACE(std::string(builtin.id) + " carry-over " + std::to_string(carryOver));
            RunParameters p = parseRunParameters(defaultParameterTexts());
            p.machine = machine.get();
            p.ballsPerRound = builtin.description().ballsPerRound;
            p.carryOver = carryOver;
            p.playHours = 20;
            p.dayCount = kSanitized ? 30 : 300;
            RunParameters cheaper = p;
            cheaper.spinRate = 17.3;
            cheaper.supportBallDelta = -0.7;
            RandomSource start;
            start.seed(5489);
            for (const SimdLevel level : supportedLevels()) expectEveryPathAgrees(p, {cheaper, p}, start, level);
        }
    }
}

// ミラクシオ's description gives the machine constants and the hit bounds
// that the engine had before machines were data.
TEST(MachineDescriptions, MiraxioIsTheDefault) {
    const Machine& m = defaultMachine();
    EXPECT_EQ(m.description.name, "ミラクシオ");
    EXPECT_EQ(m.odds[0], normalOdds);
    EXPECT_EQ(m.odds[1], probabilityChangeOdds);
    EXPECT_EQ(m.odds[2], normalOdds);
    EXPECT_EQ(m.hitBound[0], normalHitBound);
    EXPECT_EQ(m.hitBound[1], probabilityChangeHitBound);
    EXPECT_EQ(m.hitBound[2], normalHitBound);
    EXPECT_EQ(m.shortSpinsAfterCap, timeShorteningSpins);
    EXPECT_FALSE(m.hasTimeTrigger);
    for (std::int32_t number = -1; number <= 12851; ++number) {
        const auto expected = classifyLotteryNumber(number);
        const MachineRow* row = classifyLotteryNumber(m, PlayMode::ProbabilityChange, number);
        ASSERT_EQ(row != nullptr, expected.has_value()) << number;
        if (row != nullptr) {
            EXPECT_EQ(row->rounds, expected->rounds);
            EXPECT_EQ(row->next, expected->nextMode);
            EXPECT_EQ(row->stretchSpins,
                      row->next == PlayMode::ProbabilityChange ? probabilityChangeSpinCap : timeShorteningSpins);
        }
    }
    EXPECT_EQ(&defaultMachine(), &machineOf(RunParameters{}));
}

// The row bounds are exactly where the drawn lottery number crosses a
// row's last number, at awkward odds and scales.
TEST(MachineDescriptions, OutputBoundsAreWhereTheNumberCrosses) {
    struct Case { double odds; double scale; std::int32_t number; };
    const Case cases[] = {{128.5, 100, 100}, {12.85, 100, 65}, {319.7, 100, 50}, {1.5, 1, 1},
                          {99.9, 1000000, 123457}, {7.0, 7, 3}, {2147.0, 1000000, 1}, {1.0000001, 65536, 65536}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.odds);
        const std::uint64_t bound = outputBoundOf(c.number, c.odds, c.scale);
        ASSERT_GT(bound, 0u);
        EXPECT_LE(lotteryNumberAt(static_cast<std::uint32_t>(bound - 1), c.odds, c.scale), c.number);
        if (bound < (std::uint64_t{1} << 32)) {
            EXPECT_GT(lotteryNumberAt(static_cast<std::uint32_t>(bound), c.odds, c.scale), c.number);
        }
        // The formula is the source's own.
        RandomSource source = testing::scriptedSource({static_cast<std::uint32_t>(bound - 1)});
        EXPECT_EQ(source.drawLotteryNumber(c.odds, c.scale),
                  lotteryNumberAt(static_cast<std::uint32_t>(bound - 1), c.odds, c.scale));
    }
}

// A small machine whose rules a scripted source can walk through: Normal
// 1 in 2 of scale 2 (output below 2^30 hits), numbers 1 and 2 of the table.
MachineDescription scriptedMachine() {
    MachineDescription d;
    d.name = "台本";
    d.normalOdds = 4;
    d.highOdds = 2;
    d.lotteryScale = 2;
    d.normalOutcome = {OutcomeRow{1, 10, PlayMode::ProbabilityChange, 3, std::nullopt},
                       OutcomeRow{1, 1, PlayMode::TimeShortening, std::nullopt, 0}};
    d.supportOutcome = std::vector<OutcomeRow>{OutcomeRow{1, 2, PlayMode::TimeShortening, std::nullopt, 2},
                                               OutcomeRow{1, 5, PlayMode::ProbabilityChange, std::nullopt, std::nullopt}};
    d.highSpinCap = 7;
    d.shortSpins = 9;
    d.shortSpinsAfterCap = 1;
    d.timeTrigger = TimeTrigger{3, 2};
    return d;
}

// Outputs for the scripted machine: a miss, and hits of number 1 or 2, at
// odds 4 (Normal and TimeShortening) or 2 (ProbabilityChange).
constexpr std::uint32_t kMiss = 0xf0000000u;
constexpr std::uint32_t kNormalFirst = 0x10000000u;   // u = 1/16: (u x 4) x 2 = 0.5, number 1
constexpr std::uint32_t kNormalSecond = 0x30000000u;  // 3/16: 1.5, number 2
constexpr std::uint32_t kHighFirst = 0x20000000u;     // 1/8 at odds 2: 0.5, number 1
constexpr std::uint32_t kHighSecond = 0x60000000u;    // 3/8: 1.5, number 2

struct ScriptCase {
    const char* what;
    std::vector<std::uint32_t> outputs;
    double spins, firstHits, longestChain, payout;
};

TEST(MachinePaths, ScriptedDaysShowEachRule) {
    const auto machine = compileMachine(scriptedMachine());
    ASSERT_FALSE(checkMachineDescription(scriptedMachine()).has_value());
    // A day of exactly `spins` spins: budget 2.5 hours is 625 spins, the
    // outputs after the script are misses only if the day ends first, so
    // each script ends the day by carry-over 0 at a budget of its length.
    const ScriptCase cases[] = {
        // Normal hit of row 2 (0-spin 時短): back to Normal at once, chain of 1.
        {"0-spin short", {kNormalSecond, kMiss, kMiss}, 3, 1, 1, 1},
        // Row 1: ST of 3 (its own cap), three misses, then 1 spin of 時短 after the cap.
        {"ST cap then after-cap", {kNormalFirst, kMiss, kMiss, kMiss, kMiss, kMiss}, 6, 1, 1, 10},
        // Support table: a high hit of number 1 leads to 時短 of 2 (its row), 2 rounds.
        {"support table", {kNormalFirst, kHighFirst, kMiss, kMiss, kMiss}, 5, 1, 2, 12},
        // Three Normal misses fire the trigger: 2 spins of 時短 at odds 4;
        // a hit in it is a first hit, of support row 2 (ProbabilityChange).
        {"trigger hit", {kMiss, kMiss, kMiss, kNormalSecond, kMiss}, 5, 1, 1, 5},
        // A trigger stretch without a hit: the count starts again from 0.
        {"trigger miss", {kMiss, kMiss, kMiss, kMiss, kMiss, kMiss, kMiss}, 7, 0, 0, 0},
        // ProbabilityChange hit of number 2: 5 rounds, back to ProbabilityChange (cap 7).
        {"loop", {kNormalFirst, kHighSecond, kHighFirst, kMiss}, 4, 1, 3, 17},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunParameters p = parseRunParameters(defaultParameterTexts());
        p.machine = machine.get();
        p.ballsPerRound = 1;
        p.carryOver = 0;
        p.dayCount = 1;
        p.playHours = (c.spins - 0.5) / spinsPerHour;  // Normal spins start below the budget, support ones up to it
        const RandomSource start = testing::scriptedSource(c.outputs);
        const Played reference = playReference(p, start);
        ASSERT_EQ(reference.days.size(), 1u);
        EXPECT_EQ(reference.days[0].spins, c.spins);
        EXPECT_EQ(reference.tally.firstHits, c.firstHits);
        EXPECT_EQ(reference.tally.longestChain, c.longestChain);
        EXPECT_EQ(reference.tally.totalPayoutBalls, c.payout);
        for (const SimdLevel level : supportedLevels()) expectEveryPathAgrees(p, {p}, start, level);
    }
}

}  // namespace
}  // namespace pachisim
