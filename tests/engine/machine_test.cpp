// The machine model: the lottery classification, the mode transitions as a
// table of {mode, lottery number, effects, next mode}, stretch limits and
// the ball changes of a spin, driven by a scripted random source.
#include "pachisim/machine.hpp"

#include <gtest/gtest.h>

#include "scripted_source.hpp"

namespace pachisim {
namespace {

using testing::outputForNumber;
using testing::scriptedSource;

RunParameters defaultParameters() { return parseRunParameters(defaultParameterTexts()); }

// How many lottery numbers a mode draws from: its odds times the scale of 100, so 12.85 gives 1285
// and 128.5 gives 12850. outputForNumber must get the limit of the mode that will draw, or the
// scripted output stands for another number.
std::uint64_t limitFor(PlayMode mode) { return mode == PlayMode::ProbabilityChange ? 1285 : 12850; }

TEST(OutcomeTable, Classifies) {
    struct Case { std::int32_t number; bool hit; int rounds; PlayMode next; };
    // The first and last number of each row, and the numbers just outside the table. The rows end
    // at 12, 50, 65 and 100, so their shares are 12, 38, 15 and 35. Zero and negative numbers are
    // misses, not hits of the first row.
    const Case cases[] = {
        {1, true, 15, PlayMode::ProbabilityChange},  {12, true, 15, PlayMode::ProbabilityChange},
        {13, true, 7, PlayMode::ProbabilityChange},  {50, true, 7, PlayMode::ProbabilityChange},
        {51, true, 0, PlayMode::ProbabilityChange},  {65, true, 0, PlayMode::ProbabilityChange},
        {66, true, 7, PlayMode::TimeShortening},     {100, true, 7, PlayMode::TimeShortening},
        {101, false, 0, PlayMode::Normal}, {0, false, 0, PlayMode::Normal}, {-5, false, 0, PlayMode::Normal},
        {12850, false, 0, PlayMode::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto outcome = classifyLotteryNumber(c.number);
        // The hit itself must be asserted first, because the next check dereferences the outcome.
        ASSERT_EQ(outcome.has_value(), c.hit);
        if (c.hit) {
            EXPECT_EQ(*outcome, (HitOutcome{c.rounds, c.next}));
        }
    }
}

// One spin from each mode with a chosen lottery number: the transition table.
TEST(Transitions, OneSpinFromEachMode) {
    struct Case {
        PlayMode mode; std::int32_t number;
        // payoutBalls includes the support delta of the spin but not the cost of a Normal spin,
        // which is taken from the balance apart from it.
        double payoutBalls; double firstHits; double chainAfter; PlayMode next;
    };
    // Start: chain 1 in support modes (a chain is running), 0 in Normal.
    const Case cases[] = {
        {PlayMode::Normal, 101, 0, 0, 0, PlayMode::Normal},
        {PlayMode::Normal, 1, 15 * 71.0, 1, 1, PlayMode::ProbabilityChange},
        {PlayMode::Normal, 13, 7 * 71.0, 1, 1, PlayMode::ProbabilityChange},
        {PlayMode::Normal, 65, 0, 1, 1, PlayMode::ProbabilityChange},
        {PlayMode::Normal, 66, 7 * 71.0, 1, 1, PlayMode::TimeShortening},
        {PlayMode::ProbabilityChange, 101, 0.5, 0, 1, PlayMode::ProbabilityChange},
        {PlayMode::ProbabilityChange, 12, 0.5 + 15 * 71.0, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::ProbabilityChange, 50, 0.5 + 7 * 71.0, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::ProbabilityChange, 51, 0.5, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::ProbabilityChange, 100, 0.5 + 7 * 71.0, 0, 2, PlayMode::TimeShortening},
        {PlayMode::TimeShortening, 101, 0.5, 0, 1, PlayMode::TimeShortening},
        {PlayMode::TimeShortening, 1, 0.5 + 15 * 71.0, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::TimeShortening, 50, 0.5 + 7 * 71.0, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::TimeShortening, 60, 0.5, 0, 2, PlayMode::ProbabilityChange},
        {PlayMode::TimeShortening, 66, 0.5 + 7 * 71.0, 0, 2, PlayMode::TimeShortening},
    };
    RunParameters p = defaultParameters();
    // A delta other than 0 shows that each support spin adds it, hit or miss: number 12 in
    // ProbabilityChange gives 0.5 + 15 x 71 = 1065.5. Halves are exact in binary, so the sums can
    // be compared for equality.
    p.supportBallDelta = 0.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + "/" + std::to_string(c.number));
        MachineState state;
        RunTally tally;
        // This must come before the chain and the counters are set, because entering a mode clears
        // the stretch counter, and entering Normal also clears the chain.
        enterMode(state, c.mode, tally);
        state.chain = c.mode == PlayMode::Normal ? 0 : 1;
        // A start other than 0 tells the two results apart: a miss counts on to 8, while a hit
        // starts again at 0.
        state.pcSpins = state.tsSpins = 7;
        RandomSource source = scriptedSource({outputForNumber(c.number, limitFor(c.mode))});
        playSpin(state, p, source, tally);
        // At the default rate of 20 spins per 250 balls a Normal spin costs 12.5; support spins
        // cost nothing. A Normal hit of number 13 thus leaves -12.5 + 497 = 484.5.
        const double cost = c.mode == PlayMode::Normal ? -12.5 : 0;
        EXPECT_EQ(state.ballBalance, cost + c.payoutBalls);
        EXPECT_EQ(tally.totalPayoutBalls, c.payoutBalls);
        EXPECT_EQ(tally.firstHits, c.firstHits);
        EXPECT_EQ(state.chain, c.chainAfter);
        EXPECT_EQ(state.mode, c.next);
        EXPECT_EQ(state.daySpins, 1);
        EXPECT_EQ(source.position, 1);  // exactly one draw
        EXPECT_EQ(state.lowestBalance, c.mode == PlayMode::Normal ? -12.5 : 0);
        // A hit enters its next mode and starts a fresh stretch; a miss goes on.
        const bool hit = c.number <= 100;
        if (c.next == PlayMode::ProbabilityChange) {
            EXPECT_EQ(state.pcSpins, hit ? 0 : 8);
        } else if (c.next == PlayMode::TimeShortening) {
            EXPECT_EQ(state.tsSpins, hit ? 0 : 8);
        }
    }
}

TEST(Transitions, StretchLimits) {
    MachineState state;
    RunTally tally;
    enterMode(state, PlayMode::Normal, tally);
    EXPECT_FALSE(stretchLimitReached(state));
    enterMode(state, PlayMode::ProbabilityChange, tally);
    // The limit is reached at exactly the cap, not one spin after it: 9999 spins may go on and
    // 10000 may not. TimeShortening ends in the same way at 40.
    state.pcSpins = 9999;
    EXPECT_FALSE(stretchLimitReached(state));
    state.pcSpins = 10000;
    EXPECT_TRUE(stretchLimitReached(state));
    // A chain that runs out of hits steps down: ProbabilityChange gives way to TimeShortening, and
    // that to Normal.
    EXPECT_EQ(modeAfterStretchLimit(PlayMode::ProbabilityChange), PlayMode::TimeShortening);
    enterMode(state, PlayMode::TimeShortening, tally);
    EXPECT_FALSE(stretchLimitReached(state));
    state.tsSpins = 40;
    EXPECT_TRUE(stretchLimitReached(state));
    EXPECT_EQ(modeAfterStretchLimit(PlayMode::TimeShortening), PlayMode::Normal);
}

TEST(EnterMode, LongestChainOnlyOnStrictlyGreater) {
    MachineState state;
    RunTally tally;
    // The tally holds the record and the state the running chain. enterMode compares them on each
    // entry, so a chain of 3 leaves a record of 3 alone and a chain of 4 raises it.
    tally.longestChain = 3;
    state.chain = 3;
    enterMode(state, PlayMode::ProbabilityChange, tally);
    EXPECT_EQ(tally.longestChain, 3);
    EXPECT_EQ(state.chain, 3);  // only Normal ends a chain
    state.chain = 4;
    // Entering the mode the machine is already in still starts a fresh stretch, so this count must
    // go back to 0.
    state.pcSpins = 55;
    enterMode(state, PlayMode::ProbabilityChange, tally);
    EXPECT_EQ(tally.longestChain, 4);
    EXPECT_EQ(state.pcSpins, 0);
    enterMode(state, PlayMode::Normal, tally);
    EXPECT_EQ(state.chain, 0);
    EXPECT_EQ(state.pcSpins, 0);
}

TEST(Spin, NormalHitSamplesLowestBeforePayout) {
    MachineState state;
    RunTally tally;
    enterMode(state, PlayMode::Normal, tally);
    RandomSource source = scriptedSource({outputForNumber(1, 12850)});
    playSpin(state, defaultParameters(), source, tally);
    // The lowest balance is taken after the cost but before the payout. The spin ends at 1052.5,
    // yet the dip to -12.5 stays on record.
    EXPECT_EQ(state.lowestBalance, -12.5);
    EXPECT_EQ(state.ballBalance, -12.5 + 1065);
}

TEST(Spin, NegativeSupportDeltaDoesNotMoveLowest) {
    RunParameters p = defaultParameters();
    p.supportBallDelta = -10;
    MachineState state;
    RunTally tally;
    enterMode(state, PlayMode::TimeShortening, tally);
    // Number 200 is above 100, so both spins miss and the machine stays in TimeShortening.
    RandomSource source = scriptedSource({outputForNumber(200, 12850), outputForNumber(200, 12850)});
    playSpin(state, p, source, tally);
    playSpin(state, p, source, tally);
    EXPECT_EQ(state.ballBalance, -20);
    // Only the cost of a Normal spin moves the lowest balance, so it stays at 0 although the
    // balance has fallen to -20. The payout total does count the deltas and can be negative.
    EXPECT_EQ(state.lowestBalance, 0);
    EXPECT_EQ(tally.totalPayoutBalls, -20);
    EXPECT_EQ(state.tsSpins, 2);
}

TEST(Spin, ZeroBallsPerRoundPaysNothingButChains) {
    RunParameters p = defaultParameters();
    p.ballsPerRound = 0;
    MachineState state;
    RunTally tally;
    enterMode(state, PlayMode::Normal, tally);
    // The second output uses the limit 1285 because number 1 sends the machine to
    // ProbabilityChange, which draws at its own odds.
    RandomSource source = scriptedSource({outputForNumber(1, 12850), outputForNumber(5, 1285)});
    playSpin(state, p, source, tally);
    playSpin(state, p, source, tally);
    EXPECT_EQ(tally.totalPayoutBalls, 0);
    // Chains count hits, not balls: the hit from Normal makes 1 and the hit in support makes 2,
    // but only the first of them is a first hit.
    EXPECT_EQ(state.chain, 2);
    EXPECT_EQ(tally.longestChain, 2);
    EXPECT_EQ(tally.firstHits, 1);
}

}  // namespace
}  // namespace pachisim
