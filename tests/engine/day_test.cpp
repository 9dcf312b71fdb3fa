// One day of play and its money: the day's budget and when play stops,
// carry-over of a running chain, saved balls before cash, and the day's
// investment and net gain on worked examples.
#include "pachisim/day.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "scripted_source.hpp"

namespace pachisim {
namespace {

using testing::outputForNumber;
using testing::scriptedSource;

const std::uint32_t kNormalMiss = outputForNumber(5000, 12850);
const std::uint32_t kSupportMiss = outputForNumber(1000, 1285);

RunParameters parameters(double playHours, std::int32_t carryOver) {
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = playHours;
    p.carryOver = carryOver;
    return p;
}

// `normalMisses` misses, then the outputs of `rest`, then misses everywhere.
RandomSource source(int normalMisses, std::vector<std::uint32_t> rest) {
    std::vector<std::uint32_t> outputs(static_cast<std::size_t>(normalMisses), kNormalMiss);
    outputs.insert(outputs.end(), rest.begin(), rest.end());
    outputs.resize(624, kNormalMiss);
    return scriptedSource(outputs);
}

TEST(Day, WholeBudgetWithoutCarryOverGetsOneSupportSpin) {
    // 0.2 hours is a budget of exactly 50 spins; spin 50 hits into TimeShortening.
    RandomSource s = source(49, {outputForNumber(70, 12850)});
    RunTally tally;
    MachineState state;
    simulateDay(parameters(0.2, 0), s, tally, state);
    EXPECT_EQ(state.daySpins, 51);
    EXPECT_EQ(state.mode, PlayMode::TimeShortening);
    EXPECT_EQ(tally.longestChain, 1);
    EXPECT_EQ(tally.firstHits, 1);
}

TEST(Day, CutChainCountsItsHitsSoFar) {
    // Spin 50 hits, the one support spin hits again: a chain of 2, then closing.
    RandomSource s = source(49, {outputForNumber(70, 12850), outputForNumber(80, 12850)});
    RunTally tally;
    MachineState state;
    simulateDay(parameters(0.2, 0), s, tally, state);
    EXPECT_EQ(state.daySpins, 51);
    EXPECT_EQ(tally.longestChain, 2);
    EXPECT_EQ(state.dayLongestChain, 2);
}

TEST(Day, CarryOverPlaysTheChainOut) {
    // The TimeShortening stretch of 40 misses is played to its end.
    RandomSource s = source(49, {outputForNumber(70, 12850)});
    RunTally tally;
    MachineState state;
    simulateDay(parameters(0.2, 1), s, tally, state);
    EXPECT_EQ(state.daySpins, 90);
    EXPECT_EQ(state.mode, PlayMode::Normal);
    EXPECT_EQ(state.chain, 0);
    EXPECT_EQ(tally.longestChain, 1);
}

TEST(Day, FractionalBudget) {
    // 0.01 hours: a budget of 2.5 spins, so three Normal spins.
    {
        RandomSource s = source(3, {});
        RunTally tally;
        MachineState state;
        simulateDay(parameters(0.01, 1), s, tally, state);
        EXPECT_EQ(state.daySpins, 3);
        EXPECT_EQ(s.position, 3);
    }
    {
        // A hit on the third spin gets no support spin without carry-over.
        RandomSource s = source(2, {outputForNumber(1, 12850)});
        RunTally tally;
        MachineState state;
        simulateDay(parameters(0.01, 0), s, tally, state);
        EXPECT_EQ(state.daySpins, 3);
        EXPECT_EQ(state.mode, PlayMode::ProbabilityChange);
        EXPECT_EQ(tally.firstHits, 1);
    }
}

TEST(Day, ProbabilityChangeCapPassesToTimeShorteningWithoutADraw) {
    RunTally tally;
    MachineState state;
    RandomSource s = scriptedSource({outputForNumber(20, 12850)});
    enterMode(state, PlayMode::Normal, tally);
    playSpin(state, parameters(20, 1), s, tally);
    ASSERT_EQ(state.mode, PlayMode::ProbabilityChange);
    state.pcSpins = 10000;
    ASSERT_TRUE(stretchLimitReached(state));
    enterMode(state, modeAfterStretchLimit(state.mode), tally);
    EXPECT_EQ(s.position, 1);
    EXPECT_EQ(state.mode, PlayMode::TimeShortening);
    EXPECT_EQ(state.chain, 1);
}

MachineState playedState(double lowest, double balance) {
    MachineState state;
    state.lowestBalance = lowest;
    state.ballBalance = balance;
    return state;
}

TEST(DayAccounting, Examples) {
    // Spin rate 20 costs 12.5 balls a Normal spin; exchange rate 3.
    struct Case { double saved; double lowest; double balance; double investment; double netGain; };
    const Case cases[] = {
        {0, -112.5, -112.5, 500, -500},      // 9 spins, one cash unit
        {0, -125, -125, 1000, -1000},        // 10 spins: 125 balls pay two units
        {0, -124.9, -124.9, 500, -500},
        {100, -125, -125, 800, -800},        // 100 x 3 + 500
        {2500, -125, -125, 375, -375},       // saved balls only
        {125, -125, -125, 375, -375},        // shortfall equal to the saved balls
        {0, 0, 0, 0, 0},                     // never below 0
        {0, -12.5, 1000, 500, 1012.5 * 3 - 500},
        {0, -12.5, -32.5, 500, -20 * 3 - 500},  // closing below the lowest point
    };
    RunParameters p = parameters(12, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lowest);
        p.savedBalls = c.saved;
        const DayOutcome outcome = settleDay(playedState(c.lowest, c.balance), p);
        EXPECT_EQ(outcome.dayInvestment, c.investment);
        EXPECT_EQ(outcome.dayNetGain, c.netGain);
        EXPECT_EQ(outcome.lowestBalance, c.lowest);
        EXPECT_EQ(outcome.ballBalance, c.balance);
    }
}

TEST(DayAccounting, NineAndTenMissesThroughTheSpinLoop) {
    // 0.04 hours is a budget of 10 spins.
    RunParameters p = parameters(0.04, 0);
    p.savedBalls = 0;
    RandomSource s = source(10, {});
    RunTally tally;
    const DayOutcome outcome = simulateDay(p, s, tally);
    EXPECT_EQ(outcome.lowestBalance, -125);
    EXPECT_EQ(outcome.dayInvestment, 1000);
    EXPECT_EQ(outcome.dayNetGain, -1000);
}

TEST(DayAccounting, InfiniteSpinRateCostsNothing) {
    RunParameters p = parameters(0.04, 0);
    p.savedBalls = 0;
    p.spinRate = std::numeric_limits<double>::infinity();
    RandomSource s = source(10, {});
    RunTally tally;
    const DayOutcome outcome = simulateDay(p, s, tally);
    EXPECT_EQ(outcome.dayInvestment, 0);
    EXPECT_EQ(outcome.dayNetGain, 0);
}

TEST(Day, SavedBallsAreTheSameEveryDayAndEachSpinDrawsOnce) {
    RunParameters p = parameters(0.04, 0);
    RandomSource s = source(624, {});
    RunTally tally;
    const DayOutcome first = simulateDay(p, s, tally);
    const DayOutcome second = simulateDay(p, s, tally);
    EXPECT_EQ(first, second);
    EXPECT_EQ(s.position, 20);
}

}  // namespace
}  // namespace pachisim
