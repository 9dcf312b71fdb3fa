// The fast day loop, shared by the fast run and the recorder. Spins are
// played in runs: from the hit masks of the current block it finds how many
// misses come before the next hit, the day's budget or the stretch limit,
// and hands each run and each hit to a `Play` policy; the fast run's policy
// keeps the balls, the recorder's writes events. What chance decides (the
// outcome of a hit, the support mode that follows) is looked up in tables
// rather than branched on.
//
// A Play policy is a small value that the loop keeps in a local copy:
//   void normalRun(std::int64_t spins);   // `spins` Normal spins, the last maybe a hit
//   void supportRun(std::int64_t spins);  // `spins` support spins, the last maybe a hit
//   void hit(std::size_t number);         // the last spin hit lottery number 1-100
// Nothing in the loop reads what the policy keeps.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "pachisim/day.hpp"
#include "pachisim/fast_generator.hpp"

namespace pachisim::fast {

inline constexpr int kBlockSize = RandomSource::kStateSize;
inline constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max() / 2;
inline constexpr int kHitNumbers = 101;  // lottery numbers 1 to 100, indexed as they are

// The source's words (with the generator's spare words), the outputs of
// the current block, and the index of the next output to draw (624: the
// block is used up). The words go back to the source at the end.
struct BlockStream {
    RandomSource& source;
    SimdLevel level;
    HitBounds bounds;
    GeneratorWords state;
    BlockOutputs block;
    int next;

    BlockStream(RandomSource& s, SimdLevel l, const HitBounds& b = machineHitBounds)
        : source(s), level(l), bounds(b), state(), block(), next(s.position) {
        state.load(source.words);
        if (next < kBlockSize) {
            temperBlock(state, block, bounds, level);
        } else {
            next = kBlockSize;
        }
    }

    // Twists in the next block, seeding first as nextOutput would; the
    // next output is then the block's first.
    void refill() {
        if (source.position == RandomSource::kUnseeded) {
            source.seed(RandomSource::kDefaultSeed);
            state.load(source.words);
        }
        generateBlock(state, block, bounds, level);
        source.position = 0;
    }

    // Hands the words and the position back, so that the source goes on
    // where the run stopped; a source that was never drawn from stays
    // unseeded.
    void release() {
        if (source.position != RandomSource::kUnseeded) {
            state.store(source.words);
            source.position = next;
        }
    }
};

// A run of spins: `spins` spins, the last of them the hit of output `at`
// if `hit`, all of them misses otherwise.
struct SpinRun {
    std::int64_t spins;
    bool hit;
    int at;
};

// Draws at most `allowed` (1 or more) spins up to and including the next
// output that `mask` marks as a hit; `next` is the index of the next
// output, which the caller keeps in a register.
inline SpinRun drawRun(BlockStream& blocks, int& next, const HitMask& mask, std::int64_t allowed) {
    std::int64_t misses = 0;
    if (next == kBlockSize) {
        blocks.refill();
        next = 0;
    }
    for (;;) {
        const int at = nextMarked(mask, next);
        const std::int64_t gap = at - next;
        if (gap >= allowed) {
            next += static_cast<int>(allowed);
            return SpinRun{misses + allowed, false, 0};
        }
        if (at < kBlockSize) {
            next = at + 1;
            return SpinRun{misses + gap + 1, true, at};
        }
        misses += gap;
        allowed -= gap;
        blocks.refill();
        next = 0;
    }
}

// A support mode as the day loop reads it. A support stretch is always
// played by one run: it ends with a hit, at its limit, or at the budget.
struct SupportRules {
    const HitMask* mask;  // the hits at this mode's odds
    std::uint32_t lotteryLimit;
    std::uint32_t changeBelow;  // hits of outputs below this enter ProbabilityChange, the others TimeShortening
    std::int64_t stretchLimit;
    bool backToNormal;    // the mode after the limit is Normal (else TimeShortening)
};

// What a run's hours and carry-over fix for every day.
struct DayRules {
    std::int64_t normalEnd;   // Normal spins start while daySpins < normalEnd
    std::int64_t supportEnd;  // support spins start while daySpins < supportEnd
    std::array<SupportRules, 3> support;  // indexed by PlayMode
    std::uint32_t normalChangeBelow;      // changeBelow of a Normal hit
};

// The lowest lottery number whose hit enters TimeShortening: the outcome
// table sends the numbers below it to ProbabilityChange, those from it on
// to TimeShortening. Comparing the output with that number's output bound
// gives the next mode sooner than reading the number's outcome.
inline std::int32_t firstNumberIntoTimeShortening() {
    std::int32_t first = kHitNumbers;
    while (first > 1 && classifyLotteryNumber(first - 1)->nextMode == PlayMode::TimeShortening) --first;
    return first;
}

inline DayRules dayRules(const RunParameters& p, const BlockOutputs& block) {
    const double spinBudget = spinsPerHour * p.playHours;
    DayRules rules{};
    // daySpins is whole: daySpins < budget is daySpins < ceil(budget), and
    // daySpins > budget (which ends support play without carry-over) is
    // daySpins >= floor(budget) + 1.
    rules.normalEnd = static_cast<std::int64_t>(std::ceil(spinBudget));
    rules.supportEnd = p.carryOver == 0 ? static_cast<std::int64_t>(std::floor(spinBudget)) + 1 : kNoLimit;
    const std::int32_t intoTimeShortening = firstNumberIntoTimeShortening();
    const std::uint32_t normalBelow = lotteryOutputBound(intoTimeShortening - 1, normalLotteryLimit);
    const std::uint32_t changeBelow = lotteryOutputBound(intoTimeShortening - 1, probabilityChangeLotteryLimit);
    rules.support[static_cast<std::size_t>(PlayMode::ProbabilityChange)] = {
        &block.hits[kProbabilityChangeOdds], probabilityChangeLotteryLimit, changeBelow,
        static_cast<std::int64_t>(probabilityChangeSpinCap),
        modeAfterStretchLimit(PlayMode::ProbabilityChange) == PlayMode::Normal};
    rules.support[static_cast<std::size_t>(PlayMode::TimeShortening)] = {
        &block.hits[kNormalOdds], normalLotteryLimit, normalBelow, static_cast<std::int64_t>(timeShorteningSpins),
        modeAfterStretchLimit(PlayMode::TimeShortening) == PlayMode::Normal};
    rules.normalChangeBelow = normalBelow;
    return rules;
}

// What one day plays, money aside, plus the run-wide counters that play
// raises, held here while the day is played.
struct DayCounts {
    std::int64_t daySpins = 0;
    double chain = 0;
    double dayLongestChain = 0;
    std::int64_t firstHits = 0;  // of the whole run
    double longestChain = 0;     // of the whole run
};

// The longer of two chain lengths (whole numbers, never -0), as a maximum
// instruction rather than a branch on chance.
inline double longer(double a, double b) { return a < b ? b : a; }

// Hides from the compiler what it knows of `value`, so that it cannot turn
// a choice made from it back into a branch (GCC threads a comparison that
// picks a mode into a jump to each mode's copy of the loop, and the mode
// after a hit is chance: about one in three such jumps would mispredict).
template <class T>
inline T opaque(T value) {
#if defined(__GNUC__) && !defined(__wasm__)
    asm("" : "+r"(value));
#endif
    return value;
}

// Settles the hit of output `at` at lottery `limit`; returns 1 when its
// next mode is ProbabilityChange (outputs below `changeBelow`), 0 when it
// is TimeShortening.
template <class Play>
inline std::size_t settleHit(const BlockStream& blocks, int at, std::uint32_t limit, std::uint32_t changeBelow,
                             DayCounts& day, Play& play) {
    const std::uint32_t output = blocks.block.outputs[static_cast<std::size_t>(at)];
    play.hit(static_cast<std::size_t>(lotteryNumberOfOutput(output, limit)));
    day.chain += 1;
    return opaque(static_cast<std::size_t>(output < changeBelow));
}

// Plays the support stretches of one chain from a hit whose next mode
// settleHit gave (1: ProbabilityChange, 0: TimeShortening); true when the
// machine is back in Normal, false when the day has ended.
template <class Play>
inline bool playChain(const DayRules& rules, BlockStream& blocks, int& next, std::size_t intoChange, DayCounts& day,
                      Play& play) {
    // The rules of both support modes at hand, indexed by the mode rather
    // than chosen by a branch on it.
    const std::array<SupportRules, 2> modes = {rules.support[static_cast<std::size_t>(PlayMode::TimeShortening)],
                                               rules.support[static_cast<std::size_t>(PlayMode::ProbabilityChange)]};
    std::size_t mode = intoChange;
    for (;;) {
        const SupportRules& here = modes[mode];
        const std::int64_t allowed = std::min(here.stretchLimit, rules.supportEnd - day.daySpins);
        if (allowed <= 0) return false;
        const SpinRun run = drawRun(blocks, next, *here.mask, allowed);
        day.daySpins += run.spins;
        play.supportRun(run.spins);
        if (run.hit) {
            mode = settleHit(blocks, run.at, here.lotteryLimit, here.changeBelow, day, play);
            continue;
        }
        if (run.spins < here.stretchLimit) return false;  // the budget ran out
        if (here.backToNormal) return true;
        mode = 0;  // TimeShortening
    }
}

// Plays one day as simulateDay does, from a fresh machine state; `played`
// brings the run-wide counters and takes back the day's counts, `play`
// brings the policy (already set for a fresh day) and takes it back.
//
// Entering a mode raises longestChain to the chain; within a chain the
// chain only grows, so raising it when the chain ends or the day ends
// gives the same maxima.
template <class Play>
inline void playDay(const DayRules& rules, BlockStream& blocks, DayCounts& played, Play& policy) {
    DayCounts day;  // local copies, which the compiler can keep in registers
    day.firstHits = played.firstHits;
    day.longestChain = played.longestChain;
    Play play = policy;
    int next = blocks.next;
    for (;;) {
        const std::int64_t budgetLeft = rules.normalEnd - day.daySpins;
        if (budgetLeft <= 0) break;
        const SpinRun run = drawRun(blocks, next, blocks.block.hits[kNormalOdds], budgetLeft);
        day.daySpins += run.spins;
        play.normalRun(run.spins);
        if (!run.hit) break;
        day.firstHits += 1;
        const std::size_t intoChange = settleHit(blocks, run.at, normalLotteryLimit, rules.normalChangeBelow, day, play);
        const bool backInNormal = playChain(rules, blocks, next, intoChange, day, play);
        day.dayLongestChain = longer(day.dayLongestChain, day.chain);
        if (!backInNormal) break;
        day.chain = 0;
    }
    day.longestChain = longer(day.longestChain, day.dayLongestChain);
    blocks.next = next;
    played = day;
    policy = play;
}

}  // namespace pachisim::fast
