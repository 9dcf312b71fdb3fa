// The fast run against the reference run: block generation at every SIMD
// level, the hit bounds, the closed-form sums, and whole runs on thousands of
// random parameter sets, all compared bit for bit.
#include "pachisim/simulation.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <random>
#include <string>
#include <vector>

#include "pachisim/repeated_sum.hpp"
#include "replay_kernels.hpp"
#include "run_checks.hpp"
#include "scripted_source.hpp"
#include "support/known_runs.hpp"

namespace pachisim {
namespace {

using testing::bits;
using testing::describe;
using testing::expectSameDay;
using testing::expectSameTally;
using testing::kInf;
using testing::kSanitized;
using testing::randomParameters;
using testing::randomSource;
using testing::supportedLevels;


// The outputs against the tempered words, every bit of each mask against
// its bound.
void expectBlockMatches(const std::array<std::uint32_t, RandomSource::kStateSize>& words, const BlockOutputs& block,
                        const HitBounds& bounds) {
    for (std::size_t i = 0; i < words.size(); ++i) ASSERT_EQ(block.outputs[i], temper(words[i])) << i;
    for (std::size_t odds = 0; odds < kHitOdds; ++odds) {
        SCOPED_TRACE(odds);
        const HitMask& mask = block.hits[odds];
        // The mask is read as ten 64-bit words, 640 bits, for a block of 624 outputs. Output 130
        // is bit 2 of word 2. Bits 624 to 639 belong to no output and must be set.
        for (int i = 0; i < 640; ++i) {
            const auto word = static_cast<std::size_t>(i / 64);
            const bool marked = (mask.bits[word] >> (i % 64)) & 1;
            if (i >= RandomSource::kStateSize) {
                ASSERT_TRUE(marked) << i;  // the block end stops every scan
                continue;
            }
            const std::uint32_t k = temper(words[static_cast<std::size_t>(i)]);
            ASSERT_EQ(marked, k < bounds.below[odds]) << i;
        }
        // markedAfter[w] is the first set bit beyond word w, so a scan that finds nothing more in
        // its own word can jump there directly. If the rest of the block has no hit, the search
        // ends on bit 624; the cap is for a search that begins at 640.
        for (int w = 0; w < HitMask::kWords; ++w) {
            int after = 64 * (w + 1);
            while (after < 640 && ((mask.bits[static_cast<std::size_t>(after / 64)] >> (after % 64)) & 1) == 0) ++after;
            ASSERT_EQ(mask.markedAfter[static_cast<std::size_t>(w)], std::min(after, 624)) << w;
        }
    }
}

// The machine's bounds, bounds at the extremes (no output, every output
// but the largest, the sign bit) and random ones: the bounds are values.
std::vector<HitBounds> boundsToTry() {
    // A comparison that took the words as signed would mark the wrong outputs for 0x80000000 and
    // 0x7fffffff.
    std::vector<HitBounds> all{machineHitBounds, HitBounds{{0, 0xffffffffu}}, HitBounds{{0x80000000u, 0x7fffffffu}},
                               HitBounds{{1, 0x80000001u}}};
    // The seed is fixed, so every call returns the same list. The second bound is shifted right by
    // 0, 4, 8 and 12 bits, down to below 2^20, where hits become rare.
    std::mt19937 random(11);
    for (int i = 0; i < 4; ++i) all.push_back(HitBounds{{static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random() >> (i * 4))}});
    return all;
}

// Tests tempering and marking apart from generation: the reference twistState advances the words
// and temperBlock works from a loaded copy. All levels and bounds get the same 20 states.
TEST(FastGenerator, TemperedBlocksMarkExactlyTheHits) {
    RandomSource source;
    source.seed(2024);
    for (int round = 0; round < 20; ++round) {
        twistState(source.words);
        GeneratorWords state;
        state.load(source.words);
        for (SimdLevel level : supportedLevels()) {
            SCOPED_TRACE(static_cast<int>(level));
            for (const HitBounds& bounds : boundsToTry()) {
                BlockOutputs block;
                temperBlock(state, block, bounds, level);
                expectBlockMatches(source.words, block, bounds);
            }
        }
    }
}

// The fast generator carries its own state here: it is loaded once and never reloaded, so a wrong
// word in one block would spread to later ones. The reference is twisted once per round to stay in
// step.
TEST(FastGenerator, GeneratedBlocksMatchTheReferenceAtEveryLevel) {
    for (SimdLevel level : supportedLevels()) {
        SCOPED_TRACE(static_cast<int>(level));
        RandomSource reference;
        reference.seed(5489);
        GeneratorWords state;
        state.load(reference.words);
        // Whatever the spare words hold before, the generator overwrites them.
        std::fill(state.words.begin() + RandomSource::kStateSize, state.words.end(), 0xdeadbeefu);
        const std::vector<HitBounds> bounds = boundsToTry();
        for (int round = 0; round < 40; ++round) {
            twistState(reference.words);
            BlockOutputs block;
            const HitBounds& b = bounds[static_cast<std::size_t>(round) % bounds.size()];
            generateBlock(state, block, b, level);
            std::array<std::uint32_t, RandomSource::kStateSize> words{};
            state.store(words);
            ASSERT_EQ(words, reference.words) << "block " << round;
            expectBlockMatches(words, block, b);
        }
    }
}

// nextMarked against a plain bit-by-bit scan, on sparse and dense masks.
TEST(FastGenerator, NextMarkedFindsTheNextHitOrTheBlockEnd) {
    std::mt19937_64 random(5);
    for (int trial = 0; trial < 200; ++trial) {
        HitMask mask;
        // A hit comes with chance 1 in 2, 64, 600 or 100000 in turn: about 312, 10, 1 and nearly
        // always 0 hits in 624 outputs. The last kind makes the scan run to the block end.
        const int density = trial % 4 == 0 ? 2 : trial % 4 == 1 ? 64 : trial % 4 == 2 ? 600 : 100000;
        for (int i = 0; i < RandomSource::kStateSize; ++i) {
            if (static_cast<int>(random() % static_cast<std::uint64_t>(density)) == 0) {
                mask.bits[static_cast<std::size_t>(i / 64)] |= std::uint64_t{1} << (i % 64);
            }
        }
        finishMask(mask);
        int expected = RandomSource::kStateSize;
        // Going down from the last output, expected is the nearest hit at or after from, or 624
        // while none has been met. A hit at from itself counts, so the bit is tested before the
        // comparison.
        for (int from = RandomSource::kStateSize - 1; from >= 0; --from) {
            if ((mask.bits[static_cast<std::size_t>(from / 64)] >> (from % 64)) & 1) expected = from;
            ASSERT_EQ(nextMarked(mask, from), expected) << "from " << from << " trial " << trial;
        }
    }
}

TEST(HitBounds, AreTheCountsOfHittingOutputs) {
    // The bounds count the hitting outputs out of 2^32: 4294967296 / 33423871 is about 128.5, and
    // 4294967296 / 334238701 about 12.85, the average number of draws per hit.
    EXPECT_EQ(normalHitBound, 33423871u);
    EXPECT_EQ(probabilityChangeHitBound, 334238701u);
    EXPECT_EQ(machineHitBounds.below[kNormalOdds], normalHitBound);
    EXPECT_EQ(machineHitBounds.below[kProbabilityChangeOdds], probabilityChangeHitBound);
}

// Both formulas are monotone in the output, so agreeing on both sides of
// every step from 1 to 101 means agreeing on every output up to the hits'
// end; the extremes cover the rest of the range.
TEST(HitBounds, IntegerLotteryNumberEqualsTheDrawAtEveryHitStep) {
    struct Limit { std::uint32_t limit; double odds; };
    for (const Limit l : {Limit{normalLotteryLimit, normalOdds}, Limit{probabilityChangeLotteryLimit, probabilityChangeOdds}}) {
        SCOPED_TRACE(l.limit);
        std::vector<std::uint32_t> outputs = {0u, 4294967295u};
        // lotteryOutputBound(m, limit) is the first output whose number exceeds m, so bound - 1
        // and bound lie on the two sides of a step. With the two extremes this makes 204 outputs
        // per limit.
        for (std::int32_t m = 1; m <= 101; ++m) {
            const std::uint32_t bound = lotteryOutputBound(m, l.limit);
            outputs.push_back(bound - 1);
            outputs.push_back(bound);
        }
        // Pieces of 600 stay within one block of 624 outputs; the 204 here fit in a single piece.
        // The draws must follow the order of chunk, so that the source's output and k are the same
        // number.
        for (std::size_t i = 0; i < outputs.size(); i += 600) {
            const std::vector<std::uint32_t> chunk(outputs.begin() + static_cast<std::ptrdiff_t>(i),
                                                   outputs.begin() + static_cast<std::ptrdiff_t>(std::min(i + 600, outputs.size())));
            RandomSource source = testing::scriptedSource(chunk);
            for (const std::uint32_t k : chunk) {
                ASSERT_EQ(lotteryNumberOfOutput(k, l.limit), source.drawLotteryNumber(l.odds)) << k;
            }
        }
        EXPECT_EQ(lotteryNumberOfOutput(lotteryOutputBound(100, l.limit) - 1, l.limit), 100);
        EXPECT_EQ(lotteryNumberOfOutput(lotteryOutputBound(100, l.limit), l.limit), 101);
    }
}

// The reference for the closed forms. Each addition rounds, so the result can differ from x + n *
// d: at 1e16 doubles are 2 apart, and adding 1 a hundred times leaves 1e16.
double addStepByStep(double x, double d, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) x = x + d;
    return x;
}

TEST(AddRepeatedly, MatchesStepByStepAtEdgesAndTies) {
    const double ulp1 = std::ldexp(1.0, -52);  // unit in the last place of [1, 2)
    struct Case { double x; double d; std::int64_t n; const char* why; };
    // The ties show why the start matters. With d at 1.5 units, the sum from 1.0 lies halfway
    // between 1 and 2 units above it and rounds to the even 2; the next, 3.5, rounds to 4, so the
    // steps are two units. From 1.0 plus one unit the first sum, 2.5, rounds to 2, a step of one
    // unit, before the steps of two begin.
    const Case cases[] = {
        {0, -12.5, 5000, "a day of costs from zero, exact multiples"},
        {0, -250 / 17.3, 5000, "a cost with a full mantissa"},
        {0, -250 / std::nextafter(15.0, kInf), 5000, "the largest cost"},
        {-1000.3, -250 / 17.3, 3000, "outward over several binade edges"},
        {1000, -12.5, 200, "down through an exact zero"},
        {1000.3, -250 / 17.3, 200, "down through zero, inexact"},
        {-700.25, 10, 300, "support gains up through zero"},
        {1.0, 1.5 * ulp1, 1000, "tie from an even mantissa, odd whole part"},
        {1.0 + ulp1, 1.5 * ulp1, 1000, "tie from an odd mantissa"},
        {1.0, 2.5 * ulp1, 1000, "tie, even whole part"},
        {1.0 + ulp1, 0.5 * ulp1, 10, "half a unit: one step to even, then fixed"},
        {1.0 + 3 * ulp1, -0.5 * ulp1, 10, "half a unit inward"},
        {1.0, -0.25 * ulp1, 10, "binade bottom, quarter unit: tie with the finer grid below"},
        {1.0, -0.26 * ulp1, 10, "binade bottom, just over a quarter unit"},
        {1.0 + 30 * ulp1, -3.3 * ulp1, 20, "inward onto a binade bottom, the last step rounds on the finer grid"},
        {-(1.0 + 30 * ulp1), 3.2 * ulp1, 20, "the same from below zero"},
        {2.0 - ulp1, 0.5 * ulp1, 10, "binade top, tie into the next binade"},
        {2.0 - 4 * ulp1, 1.0 * ulp1, 10, "up over the binade top one unit at a time"},
        {-(2.0 - 4 * ulp1), -1.5 * ulp1, 10, "negative, ties over the top"},
        {std::ldexp(1.0, 40) + 3, std::ldexp(1.0, 40) - 1, 50, "step just under a binade"},
        {std::ldexp(1.0, 40), std::ldexp(1.0, 40), 50, "step of a whole binade"},
        {1e16, 1, 100, "below half a unit: fixed"},
        {1e16, 1.0000001, 100, "just over half a unit at 2^53"},
        {-0.0, 0.0, 5, "minus zero plus zero"},
        {0.0, -0.0, 5, "plus zero plus minus zero"},
        {5.0, -0.0, 5, "adding minus zero"},
        {0, 1e-310, 200, "subnormal steps"},
        {std::numeric_limits<double>::min(), -1e-310, 200, "down from the smallest normal"},
        {4.9e-324, 4.9e-324, 100, "the smallest subnormal"},
        {1e308, 1e307, 100, "overflow to infinity"},
        {kInf, -1, 10, "infinity stays"},
        {1, kInf, 10, "adding infinity"},
        {3, std::numeric_limits<double>::min(), 10, "step far below a unit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SteppedAddend stepped(c.d);
        // The sums are compared as bits because == would take minus zero for plus zero. Counts go
        // up singly to 40 and then by 37, since each expected value costs n additions.
        for (std::int64_t n = 0; n <= c.n; n += (n < 40 ? 1 : 37)) {
            ASSERT_EQ(bits(addRepeatedly(c.x, c.d, n)), bits(addStepByStep(c.x, c.d, n))) << "n " << n;
            ASSERT_EQ(bits(addSteps(c.x, stepped, n)), bits(addStepByStep(c.x, c.d, n))) << "n " << n;
        }
        // Strides of 37 can pass over the case's own count. For 200 steps they stop at 188, and
        // this loop adds 197 to 203.
        for (std::int64_t n = std::max<std::int64_t>(0, c.n - 3); n <= c.n + 3; ++n) {
            EXPECT_EQ(bits(addRepeatedly(c.x, c.d, n)), bits(addStepByStep(c.x, c.d, n))) << "n " << n;
            EXPECT_EQ(bits(addSteps(c.x, stepped, n)), bits(addStepByStep(c.x, c.d, n))) << "n " << n;
        }
    }
}

// Whole-unit steps of 2^40 units in [1, 2): 4095 of them from 1 end on the
// last value inside the binade but one unit, the next on its top edge.
TEST(AddRepeatedly, SteppedAdditionsAtTheInnerLimits) {
    const double ulp1 = std::ldexp(1.0, -52);
    struct Case { double x; double d; std::int64_t n; const char* why; };
    // In the fourth case d is 2^40 units and a quarter. Within [1, 2) each sum rounds the quarter
    // away and moves by exactly 2^40 units, so a run there equals one rounded step times the
    // count. In another binade the unit differs, and the rounded step may too.
    const Case cases[] = {
        {1.0, std::ldexp(1.0, -12), 4095, "outward onto the last step inside"},
        {1.0, std::ldexp(1.0, -12) - ulp1, 4096, "outward, one unit short of the edge"},
        {2.0 - ulp1, -std::ldexp(1.0, -12), 4095, "inward from the top to one unit above the bottom"},
        {2.0 - ulp1, -(std::ldexp(1.0, -12) + ulp1 / 4), 4095, "inward, steps that round down to whole units"},
        {-1.0, -(std::ldexp(1.0, -12) + ulp1 / 3), 4095, "negative, outward, rounding"},
        {1.0 + ulp1, -(std::ldexp(1.0, -13) - ulp1 / 3), 9000, "inward over zero through every binade"},
        {1.5, std::ldexp(1.0, -80), 1000, "steps below half a unit: x stays"},
        {1.0, -std::ldexp(1.0, -80), 10, "at the bottom edge a step of a tiny fraction of a unit still rounds on the grid below"},
        {4096.0 - 0.25, -12.5, 4000, "a day of costs over many edges"},
        {-2047.9, -250 / 17.3, 4000, "full-mantissa costs over many edges"},
        {3e7, 0.3, 5000, "small deltas on a large total"},
        {2701.25, -12.5, 400, "whole multiples through zero and out again, no sum rounds"},
        {-3.7, -12.5, 500, "from below the addend's binade: real additions first"},
        {0.0, 1.5 + std::ldexp(1.0, -52), 100, "a tie in a small binade"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const SteppedAddend stepped(c.d);
        // The stride grows with n, by about an eighth, because the expected value is added up
        // again from the start for every count checked.
        for (std::int64_t n = 0; n <= c.n + 3; n += (n + 5 < c.n ? 1 + n / 8 : 1)) {
            ASSERT_EQ(bits(addSteps(c.x, stepped, n)), bits(addStepByStep(c.x, c.d, n))) << "n " << n;
        }
    }
}

TEST(AddRepeatedly, RandomRunsMatchStepByStep) {
    std::mt19937_64 random(11);
    const int cases = kSanitized ? 1500 : 6000;
    for (int i = 0; i < cases; ++i) {
        std::uniform_real_distribution<double> unit(-1, 1);
        const double x = unit(random) * std::ldexp(1.0, static_cast<int>(random() % 40) - 10);
        double d = unit(random) * std::ldexp(1.0, static_cast<int>(random() % 30) - 20);
        // A random mantissa hardly ever gives a tie. A half-integer scaled by a power of two has
        // few significant bits, so its last one can fall exactly half a unit below x's grid: d =
        // 0.3 becomes 19.5 and then, for instance, 19.5 / 8 = 2.4375.
        if (random() % 4 == 0) d = std::ldexp(std::round(d * 64) + 0.5, -static_cast<int>(random() % 60));  // many ties
        const auto n = static_cast<std::int64_t>(random() % 3000);
        const double expected = addStepByStep(x, d, n);
        ASSERT_EQ(bits(addRepeatedly(x, d, n)), bits(expected)) << x << " " << d << " " << n;
        ASSERT_EQ(bits(addSteps(x, SteppedAddend(d), n)), bits(expected)) << x << " " << d << " " << n;
    }
}

// One sum per group through the replay's kernels at `level`: a day of two
// events, a support run of no spins whose payout sets the group's balance
// to its start, then a run of n spins in the mode asked for (Normal: the
// addend is the group's cost; support: its delta, which moves the payout
// total too). Returns the closing balances and checks the lowest balances
// and totals against the loop of additions.
std::vector<double> replayedSums(SimdLevel level, std::span<const double> starts, std::span<const double> addends,
                                 std::int64_t n, bool support) {
    using namespace replay;
    RunRecord record;
    // Class 0 pays no rounds and class 1 pays one. The first event, of class 1, therefore adds
    // payouts[1] to a balance of zero, which is exact; the second, of class 0, adds its n addends
    // and no payout.
    record.classRounds = {0.0, 1.0};
    record.events = {(std::uint32_t{0} << kSpinShift) | kSupportBit | 1,
                     (static_cast<std::uint32_t>(n) << kSpinShift) | (support ? kSupportBit : 0)};
    record.days = {RecordedDay{2, 0, 0, 0}};
    std::vector<RoundedBalls> groups(starts.size());
    for (std::size_t g = 0; g < groups.size(); ++g) {
        groups[g].group = g;
        (support ? groups[g].supportDelta : groups[g].negativeCost) = SteppedAddend(addends[g]);
        groups[g].payouts[1] = starts[g];
    }
    const std::unique_ptr<RoundedDays> days = replayKernels(level).roundedDays(groups, record);
    days->replayDay(record.events.data(), record.events.data() + record.events.size(), groups);
    std::vector<double> sums;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const double expected = addStepByStep(starts[g], addends[g], n);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a Normal
        // run lowest is the closing sum if that is below zero, not the start: from -5 with two
        // addends of 0.3 it is about -4.4. A support run leaves it at plus zero, however low the
        // balance.
        EXPECT_EQ(bits(groups[g].lowest), bits(support || !(expected < 0) ? 0.0 : expected)) << starts[g];
        // The total takes in payouts and support deltas but no costs, so after a Normal run it is
        // still the payout that set the start.
        EXPECT_EQ(bits(groups[g].total), bits(support ? expected : starts[g])) << starts[g];
        sums.push_back(groups[g].balance);
    }
    return sums;
}

// The replay's sums at every level, where a run ends on the last value
// inside a binade, on its edge or just over it: x is the edge plus or minus
// whole steps of its binade, with addends whose steps round each way, as
// Normal costs and as support deltas.
TEST(AddRepeatedly, ReplayedSumsOnTheEdgesOfBinades) {
    const double addends[] = {-250 / 17.3, -250 / 16.7, -250 / 19.9, -250 / 15.1, -12.5, 0.3, -0.7, 1.0 / 3, -1.9,
                              7.77, -std::ldexp(1.0, -20) * 3.3};
    for (const SimdLevel level : supportedLevels()) {
        SCOPED_TRACE(static_cast<int>(level));
        for (const std::int64_t n : {1, 2, 3, 7, 20, 61}) {
            std::vector<double> x;
            std::vector<double> d;
            for (const double value : addends) {
                const SteppedAddend a(value);
                for (const int e : {-3, 4, 7, 10, 15}) {
                    // 1023 is the bias of a double's exponent field, so e + 1023 is the field of
                    // the binade from 2^e to 2^(e+1), and entry is its place in the addend's table
                    // of rounded steps.
                    const int entry = e + 1023 - a.firstField;
                    if (entry < 2 || entry > 53) continue;
                    const double step = std::fabs(a.step[static_cast<std::size_t>(entry)]);
                    const double sign = a.value < 0 ? -1.0 : 1.0;
                    // Starting k steps from the edge, n steps end over it, on it or one step
                    // short. Take -12.5, e = 10 and n = 3: from 1024 + 37.5 the run ends on 1024;
                    // with k = 2 it ends at 1011.5, with k = 4 at 1036.5. The outward start -(2048
                    // - 37.5) ends on -2048.
                    for (const std::int64_t k : {n - 1, n, n + 1}) {
                        const double edge = std::ldexp(1.0, e);
                        // Inward onto the bottom edge, outward onto the top.
                        for (const double start : {-sign * (edge + static_cast<double>(k) * step),
                                                   sign * (2 * edge - static_cast<double>(k) * step)}) {
                            x.push_back(start);
                            d.push_back(value);
                        }
                    }
                }
            }
            for (const bool support : {false, true}) {
                const std::vector<double> sums = replayedSums(level, x, d, n, support);
                for (std::size_t i = 0; i < x.size(); ++i) {
                    ASSERT_EQ(bits(sums[i]), bits(addStepByStep(x[i], d[i], n)))
                        << x[i] << " + " << n << " x " << d[i] << (support ? " (support)" : "");
                }
            }
        }
    }
}

TEST(AddRepeatedly, RandomReplayedSums) {
    std::mt19937_64 random(12);
    for (const SimdLevel level : supportedLevels()) {
        SCOPED_TRACE(static_cast<int>(level));
        for (int round = 0; round < (kSanitized ? 60 : 300); ++round) {
            std::uniform_real_distribution<double> unit(-1, 1);
            const auto n = static_cast<std::int64_t>(random() % 3000);
            // With 1 to 11 groups the batch often does not fill whole SIMD vectors.
            const auto count = static_cast<std::size_t>(1 + random() % 11);
            std::vector<double> x;
            std::vector<double> d;
            for (std::size_t i = 0; i < count; ++i) {
                x.push_back(unit(random) * std::ldexp(1.0, static_cast<int>(random() % 40) - 10));
                double a = unit(random) * std::ldexp(1.0, static_cast<int>(random() % 30) - 20);
                if (random() % 4 == 0) a = std::ldexp(std::round(a * 64) + 0.5, -static_cast<int>(random() % 60));
                if (random() % 16 == 0) a = 0;
                d.push_back(a);
            }
            const bool support = random() % 2 == 0;
            const std::vector<double> sums = replayedSums(level, x, d, n, support);
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(bits(sums[i]), bits(addStepByStep(x[i], d[i], n))) << x[i] << " " << d[i] << " " << n;
            }
        }
    }
}

TEST(AddRepeatedly, LongRunsInClosedForm) {
    // Most of these counts are out of reach for a loop, so the expected values are worked out by
    // hand. Steps of 1 from zero are exact up to 2^53; there 2^53 + 1 is a tie that goes back to
    // the even 2^53, so the last 10 steps change nothing. At 1e20 doubles are 16384 apart and 1 is
    // lost at once.
    EXPECT_EQ(addRepeatedly(0, 1, std::int64_t{1} << 40), std::ldexp(1.0, 40));
    EXPECT_EQ(addRepeatedly(0, 1, (std::int64_t{1} << 53) + 10), std::ldexp(1.0, 53));  // then fixed
    EXPECT_EQ(addRepeatedly(1e20, 1, std::int64_t{1} << 62), 1e20);
    EXPECT_EQ(addRepeatedly(0, -0.75, std::int64_t{1} << 40), -0.75 * std::ldexp(1.0, 40));
    EXPECT_EQ(addSteps(0, SteppedAddend(-0.75), std::int64_t{1} << 40), -0.75 * std::ldexp(1.0, 40));
    EXPECT_EQ(addSteps(1e20, SteppedAddend(1), std::int64_t{1} << 62), 1e20);
    EXPECT_EQ(addSteps(1.0, SteppedAddend(std::ldexp(1.0, -30)), std::int64_t{1} << 29), 1.5);
}

// Plays one run both ways from the same source state and compares all.
void expectSameRun(const RunParameters& p, const RandomSource& start, SimdLevel level) {
    // Each run gets its own copy of start, because playing moves the source on.
    RandomSource reference = start;
    RandomSource fast = start;
    std::vector<DayReport> referenceDays, fastDays;
    const RunTally expected = referencePlayRun(p, reference, [&](const DayReport& d) { referenceDays.push_back(d); });
    const RunTally actual = simulateRun(p, fast, [&](const DayReport& d) { fastDays.push_back(d); }, level);
    ASSERT_EQ(fastDays.size(), referenceDays.size());
    for (std::size_t i = 0; i < fastDays.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameDay(fastDays[i], referenceDays[i]);
    }
    expectSameTally(actual, expected);
    EXPECT_EQ(summarizeRun(actual, p.dayCount), summarizeRun(expected, p.dayCount));
    // The source must also end where the reference leaves it, or a second run from it would draw
    // different numbers.
    EXPECT_EQ(fast.position, reference.position);
    EXPECT_EQ(fast.words, reference.words);
}

TEST(FastRun, RandomRunsMatchTheReference) {
    std::mt19937_64 random(20240601);
    const std::vector<SimdLevel> levels = supportedLevels();
    const int cases = kSanitized ? 6000 : 20000;
    for (int i = 0; i < cases; ++i) {
        const RunParameters p = randomParameters(random, i % 25 == 0);
        ASSERT_FALSE(validateRunParameters(p).has_value()) << describe(p);
        const RandomSource start = randomSource(random);
        // The levels take turns, one per case, which spreads the cases over them without playing
        // each case at every level.
        const SimdLevel level = levels[static_cast<std::size_t>(i) % levels.size()];
        SCOPED_TRACE(describe(p) + " case " + std::to_string(i));
        expectSameRun(p, start, level);
        // An ASSERT inside expectSameRun returns from that function alone, so the loop has to stop
        // itself after the first failing case.
        if (HasFailure()) break;
    }
}

TEST(FastRun, LargestRunMatchesTheReference) {
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = 20;
    if (kSanitized) p.dayCount = 100;
    RandomSource start;
    start.seed(5489);
    expectSameRun(p, start, bestSimdLevel());
}

// Compares with stored figures, not with the reference run, so an error shared by both ways of
// playing can show here. Each run gets a freshly seeded source, so their order does not matter.
TEST(FastRun, WholeRunFiguresSeeded5489) {
    for (const testsupport::KnownRun& run : testsupport::knownRuns()) {
        SCOPED_TRACE(describe(run.parameters));
        RandomSource source;
        source.seed(5489);
        EXPECT_EQ(runSimulation(run.parameters, source), run.results);
    }
}

TEST(FastRun, UnseededSourceFallsBackLikeTheReference) {
    // At 250 Normal spins an hour, 0.004 hours is one spin. Without a hit it draws a single
    // output, hence position 1; the words show that both sources filled their state alike.
    const RunParameters p{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 0.004, .savedBalls = 0, .carryOver = 0, .dayCount = 1};
    RandomSource fast;
    RandomSource reference;
    EXPECT_EQ(runSimulation(p, fast), referenceRunSimulation(p, reference));
    EXPECT_EQ(fast.position, 1);
    EXPECT_EQ(fast.words, reference.words);
}

TEST(FastRun, EveryLevelOnTheDefaultRun) {
    const RunParameters p = parseRunParameters(defaultParameterTexts());
    for (SimdLevel level : supportedLevels()) {
        SCOPED_TRACE(static_cast<int>(level));
        RandomSource start;
        start.seed(77);
        // Drawing 300 outputs first puts the start inside a block of 624, so the fast run has to
        // begin with a part-used block.
        for (int i = 0; i < 300; ++i) start.nextOutput();
        RunParameters q = p;
        if (kSanitized) q.dayCount = 50;
        expectSameRun(q, start, level);
    }
}

}  // namespace
}  // namespace pachisim
