// The fast day loop. Spins are played in runs: from the hit masks of the
// current block it finds how many misses come before the next hit, the day's
// budget or the stretch limit, and plays all of them with one closed-form
// sum; only hits and mode entries are handled one at a time.

#include "pachisim/fast_run.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "pachisim/repeated_sum.hpp"

namespace pachisim {
namespace {

constexpr int kBlockSize = RandomSource::kStateSize;
// The seed that a never-seeded source falls back to before its first output.
constexpr std::uint32_t kFallbackSeed = 5489u;
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

// The source's words with the hit masks of the current block, and the index
// of the next output to draw (624: the block is used up).
struct BlockStream {
    RandomSource& source;
    SimdLevel level;
    HitMasks masks;
    int next;

    BlockStream(RandomSource& s, SimdLevel l) : source(s), level(l), masks(), next(s.position) {
        if (next < kBlockSize) {
            markHits(source.words, masks, level);
        } else {
            next = kBlockSize;
        }
    }

    // Twists in the next block, seeding first as nextOutput would.
    void refill() {
        if (source.position == RandomSource::kUnseeded) source.seed(kFallbackSeed);
        twistBlock(source.words, level);
        markHits(source.words, masks, level);
        source.position = 0;
        next = 0;
    }

    // Hands the position back, so that the source goes on where the run
    // stopped; a source that was never drawn from stays unseeded.
    void release() {
        if (source.position != RandomSource::kUnseeded) source.position = next;
    }
};

// A run of spins: `misses` misses, then a hit with `output` if `hit`.
struct SpinRun {
    std::int64_t misses = 0;
    bool hit = false;
    std::uint32_t output = 0;
};

// Draws at most `allowed` (1 or more) spins up to and including the next
// output that `mask` marks as a hit.
SpinRun drawRun(BlockStream& blocks, const std::array<std::uint64_t, HitMasks::kWords>& mask,
                std::int64_t allowed) {
    SpinRun run;
    for (;;) {
        if (blocks.next == kBlockSize) blocks.refill();
        const int hit = nextMarked(mask, blocks.next);
        const std::int64_t gap = hit - blocks.next;
        if (gap >= allowed) {
            blocks.next += static_cast<int>(allowed);
            run.misses += allowed;
            return run;
        }
        run.misses += gap;
        allowed -= gap;
        blocks.next = hit;
        if (hit < kBlockSize) {
            run.hit = true;
            run.output = temper(blocks.source.words[static_cast<std::size_t>(hit)]);
            blocks.next = hit + 1;
            return run;
        }
    }
}

// What a run's parameters fix for every day.
struct DayRules {
    double negativeCost;      // -(ballsPer1000Yen / spinRate): a Normal spin adds it
    double supportDelta;      // supportBallDelta
    double ballsPerRound;
    std::int64_t normalEnd;   // Normal spins start while daySpins < normalEnd
    std::int64_t supportEnd;  // support spins start while daySpins < supportEnd
};

DayRules dayRules(const RunParameters& p) {
    const double spinBudget = spinsPerHour * p.playHours;
    DayRules rules{};
    rules.negativeCost = -(ballsPer1000Yen / p.spinRate);
    rules.supportDelta = p.supportBallDelta;
    rules.ballsPerRound = p.ballsPerRound;
    // daySpins is whole: daySpins < budget is daySpins < ceil(budget), and
    // daySpins > budget (which ends support play without carry-over) is
    // daySpins >= floor(budget) + 1.
    rules.normalEnd = static_cast<std::int64_t>(std::ceil(spinBudget));
    rules.supportEnd = p.carryOver == 0 ? static_cast<std::int64_t>(std::floor(spinBudget)) + 1 : kNoLimit;
    return rules;
}

// One day's machine state, as MachineState but with whole counters.
struct FastDay {
    PlayMode mode = PlayMode::Normal;
    std::int64_t daySpins = 0;
    std::int64_t stretchSpins = 0;  // spins in the current support stretch
    double ballBalance = 0;
    double lowestBalance = 0;
    double chain = 0;
    double dayLongestChain = 0;
};

// The entry steps of enterMode.
void enter(FastDay& day, PlayMode mode, RunTally& tally) {
    if (day.chain > tally.longestChain) tally.longestChain = day.chain;
    if (day.chain > day.dayLongestChain) day.dayLongestChain = day.chain;
    if (mode == PlayMode::Normal) {
        day.chain = 0;
    } else {
        day.stretchSpins = 0;
    }
    day.mode = mode;
}

// Settles the hit of `output` drawn at lottery `limit` and enters its next mode.
void settle(FastDay& day, const DayRules& rules, std::uint32_t output, std::uint32_t limit,
            RunTally& tally, bool firstHit) {
    const HitOutcome hit = *classifyLotteryNumber(lotteryNumberOfOutput(output, limit));
    const double payout = rules.ballsPerRound * static_cast<double>(hit.rounds);
    day.ballBalance += payout;
    tally.totalPayoutBalls += payout;
    day.chain += 1;
    if (firstHit) tally.firstHits += 1;
    enter(day, hit.nextMode, tally);
}

// Plays one day as simulateDay does, leaving the final state in `day`.
void playDay(const DayRules& rules, BlockStream& blocks, RunTally& tally, FastDay& day) {
    day = FastDay{};
    enter(day, PlayMode::Normal, tally);
    for (;;) {
        if (day.mode == PlayMode::Normal) {
            const std::int64_t allowed = rules.normalEnd - day.daySpins;
            if (allowed <= 0) break;
            const SpinRun run = drawRun(blocks, blocks.masks.normal, allowed);
            const std::int64_t spins = run.misses + (run.hit ? 1 : 0);
            day.ballBalance = addRepeatedly(day.ballBalance, rules.negativeCost, spins);
            day.daySpins += spins;
            // The cost is never negative, so the balance falls monotonically
            // and its lowest sample is the last one.
            if (day.ballBalance < day.lowestBalance) day.lowestBalance = day.ballBalance;
            if (run.hit) settle(day, rules, run.output, normalLotteryLimit, tally, true);
            continue;
        }
        const bool change = day.mode == PlayMode::ProbabilityChange;
        const std::int64_t stretchLimit = change ? static_cast<std::int64_t>(probabilityChangeSpinCap)
                                                 : static_cast<std::int64_t>(timeShorteningSpins);
        if (day.stretchSpins >= stretchLimit) {
            enter(day, modeAfterStretchLimit(day.mode), tally);
            continue;
        }
        if (day.daySpins >= rules.supportEnd) break;
        const std::int64_t allowed = std::min(stretchLimit - day.stretchSpins, rules.supportEnd - day.daySpins);
        const SpinRun run = drawRun(blocks, change ? blocks.masks.probabilityChange : blocks.masks.normal, allowed);
        const std::int64_t spins = run.misses + (run.hit ? 1 : 0);
        day.stretchSpins += spins;
        day.daySpins += spins;
        day.ballBalance = addRepeatedly(day.ballBalance, rules.supportDelta, spins);
        tally.totalPayoutBalls = addRepeatedly(tally.totalPayoutBalls, rules.supportDelta, spins);
        if (run.hit) {
            settle(day, rules, run.output, change ? probabilityChangeLotteryLimit : normalLotteryLimit, tally, false);
        }
    }
}

}  // namespace

RunTally fastPlayRun(const RunParameters& parameters, RandomSource& source, const DayObserver& observer,
                     SimdLevel level) {
    const DayRules rules = dayRules(parameters);
    BlockStream blocks(source, level);
    RunTally tally;
    FastDay day;
    for (std::int32_t dayNumber = 0; dayNumber < parameters.dayCount;) {
        ++dayNumber;
        const double firstHitsBefore = tally.firstHits;
        playDay(rules, blocks, tally, day);
        MachineState closing;
        closing.ballBalance = day.ballBalance;
        closing.lowestBalance = day.lowestBalance;
        const DayOutcome outcome = settleDay(closing, parameters);
        recordDay(tally, outcome);
        if (observer) {
            observer(DayReport{dayNumber, static_cast<double>(day.daySpins), tally.firstHits - firstHitsBefore,
                               day.dayLongestChain, outcome});
        }
    }
    blocks.release();
    return tally;
}

RunTally fastPlayRun(const RunParameters& parameters, RandomSource& source, const DayObserver& observer) {
    return fastPlayRun(parameters, source, observer, bestSimdLevel());
}

RunResults fastRunSimulation(const RunParameters& parameters, RandomSource& source) {
    return summarizeRun(fastPlayRun(parameters, source), parameters.dayCount);
}

}  // namespace pachisim
