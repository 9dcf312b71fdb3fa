// MT19937 as published: the check values of the reference outputs, the
// unit value, the lottery number and the fall-back seed of an unseeded source.
#include "pachisim/random_source.hpp"

#include <gtest/gtest.h>

#include "scripted_source.hpp"

namespace pachisim {
namespace {

TEST(RandomSource, ReproducesPublishedOutputs) {
    RandomSource source;
    source.seed(5489);
    EXPECT_EQ(source.nextOutput(), 3499211612u);
    EXPECT_EQ(source.nextOutput(), 581869302u);
    EXPECT_EQ(source.nextOutput(), 3890346734u);
    // Three outputs are already drawn and this loop discards 9996 more, so the next check reads
    // the 10000th.
    for (int i = 4; i < 10000; ++i) source.nextOutput();
    EXPECT_EQ(source.nextOutput(), 4123659995u);
}

TEST(RandomSource, UnseededFallsBackTo5489) {
    RandomSource source;
    // Checked before any draw, because the first draw seeds the source and moves the position.
    EXPECT_EQ(source.position, RandomSource::kUnseeded);
    EXPECT_EQ(source.nextOutput(), 3499211612u);
}

TEST(RandomSource, SeedLeavesPosition624) {
    RandomSource source;
    source.seed(42);
    // A position at the end of the state marks the block as used up, so the first draw has to
    // generate fresh words.
    EXPECT_EQ(source.position, RandomSource::kStateSize);
}

TEST(RandomSource, FirstUnitIsExact) {
    RandomSource source;
    source.seed(5489);
    // One output over 2^32, 3499211612 / 4294967296; 32 bits fit a double's 53-bit significand, so
    // exact equality is fair.
    EXPECT_EQ(source.nextUnit(), 0.814723691903054714202880859375);
}

TEST(RandomSource, LotteryNumbersAfter5489) {
    RandomSource source;
    source.seed(5489);
    for (int expected : {10470, 1741, 11640, 10730, 1632}) EXPECT_EQ(source.drawLotteryNumber(128.5), expected);
    // Seeding again makes both odds read the same outputs: the first gives 10470 of 12850 and 1047
    // of 1285.
    source.seed(5489);
    for (int expected : {1047, 175, 1164, 1073, 164}) EXPECT_EQ(source.drawLotteryNumber(12.85), expected);
}

TEST(RandomSource, LotteryNumberBoundaries) {
    // Expected values: the boundary outputs of the lottery formula.
    struct Case { std::uint32_t output; double odds; std::int32_t number; };
    // The step from 100 to 101 lies where k * 12850 passes 100 * 2^32 = 429496729600: 33423870
    // gives 429496729500, just short, and 33423871 gives 429496742350.
    const Case cases[] = {
        {0u, 128.5, 1},           {0u, 12.85, 1},
        {4294967295u, 128.5, 12850}, {4294967295u, 12.85, 1285},
        {33423870u, 128.5, 100},  {33423871u, 128.5, 101},
        {334238700u, 12.85, 100}, {334238701u, 12.85, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        RandomSource source = testing::scriptedSource({c.output});
        EXPECT_EQ(source.drawLotteryNumber(c.odds), c.number);
    }
}

TEST(RandomSource, FloatFormulaEqualsIntegerFormula) {
    // Both odds agree with ((k * L) >> 32) + 1 on a spread of outputs.
    RandomSource outputs;
    outputs.seed(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t k = outputs.nextOutput();
        // Each draw takes one output, so k is scripted twice to give both odds the same value.
        RandomSource source = testing::scriptedSource({k, k});
        EXPECT_EQ(source.drawLotteryNumber(128.5), static_cast<std::int32_t>(((std::uint64_t{k} * 12850) >> 32) + 1));
        EXPECT_EQ(source.drawLotteryNumber(12.85), static_cast<std::int32_t>(((std::uint64_t{k} * 1285) >> 32) + 1));
        // Stops at the first mismatch instead of reporting up to 400000 of them.
        if (HasFailure()) break;
    }
}

TEST(RandomSource, ReseedingRepeatsTheSequence) {
    RandomSource source;
    source.seed(123);
    const std::uint32_t first = source.nextOutput();
    // Runs past the 624 words of one block, so seeding must restore the regenerated state as well
    // as the position.
    for (int i = 0; i < 1000; ++i) source.nextOutput();
    source.seed(123);
    EXPECT_EQ(source.nextOutput(), first);
}

TEST(RandomSource, ScriptedSourceReturnsChosenOutputs) {
    // The boundary tests depend on this: scripted values must come out unchanged and in order, up
    // to the largest 32-bit one.
    RandomSource source = testing::scriptedSource({1u, 0xdeadbeefu, 4294967295u});
    EXPECT_EQ(source.nextOutput(), 1u);
    EXPECT_EQ(source.nextOutput(), 0xdeadbeefu);
    EXPECT_EQ(source.nextOutput(), 4294967295u);
}

}  // namespace
}  // namespace pachisim
