// The fast day loop, shared by the fast run and the recorder. Spins are
// played in runs: from the hit masks of the current block it finds how many
// misses come before the next hit, the day's budget, the stretch limit or
// the time trigger's count, and hands each run and each hit to a `Play`
// policy; the fast run's policy keeps the balls, the recorder's writes
// events. What chance decides (the row of a hit, the mode and stretch that
// follow) is looked up in tables rather than branched on.
//
// A Play policy is a small value that the loop keeps in a local copy:
//   void normalRun(std::int64_t spins);   // `spins` Normal spins, the last maybe a hit
//   void supportRun(std::int64_t spins);  // `spins` support spins, the last maybe a hit
//   void hit(std::size_t row);            // the last spin hit row `row` (DayRules::rows)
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

// The bounds that the blocks are marked with for `machine`: its Normal and
// its ProbabilityChange odds (a TimeShortening at odds of its own is
// compared output by output, see scanRun).
inline HitBounds hitBoundsOf(const Machine& machine) {
    HitBounds bounds;
    bounds.below[kNormalOdds] = machine.hitBound[static_cast<std::size_t>(PlayMode::Normal)];
    bounds.below[kProbabilityChangeOdds] = machine.hitBound[static_cast<std::size_t>(PlayMode::ProbabilityChange)];
    return bounds;
}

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

    // The masks mark the hits at `machine`'s Normal and ProbabilityChange odds.
    BlockStream(RandomSource& s, SimdLevel l, const Machine& machine)
        : source(s), level(l), bounds(hitBoundsOf(machine)), state(), block(), next(s.position) {
        state.load(source.words);
        if (next < kBlockSize) {
            temperBlock(state, block, bounds, level);
        } else {
            next = kBlockSize;
            finishBlock(block);  // no outputs, and the end of the block marked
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
// output, which the caller keeps in a register. A used-up block (next 624)
// needs no test of its own: the mask marks output 624, the block's end.
inline SpinRun drawRun(BlockStream& blocks, int& next, const HitMask& mask, std::int64_t allowed) {
    std::int64_t misses = 0;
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

// As drawRun for odds that no mask marks: the outputs are compared with
// the hit bound one by one (a mode whose odds are neither of the masks'
// draws only in short stretches).
__attribute__((noinline)) inline SpinRun scanRun(BlockStream& blocks, int& next, std::uint32_t bound,
                                                 std::int64_t allowed) {
    std::int64_t misses = 0;
    for (;;) {
        if (next == kBlockSize) {
            blocks.refill();
            next = 0;
        }
        const int end = static_cast<int>(std::min<std::int64_t>(kBlockSize, next + allowed));
        const std::uint32_t* outputs = blocks.block.outputs.data();
        for (int at = next; at < end; ++at) {
            if (outputs[at] < bound) {
                const std::int64_t spins = misses + (at - next) + 1;
                next = at + 1;
                return SpinRun{spins, true, at};
            }
        }
        misses += end - next;
        allowed -= end - next;
        next = end;
        if (allowed == 0) return SpinRun{misses, false, 0};
    }
}

inline constexpr std::size_t kMostRows = 2 * static_cast<std::size_t>(machineLimits::rows.most);

// How the hits drawn in one mode are found and classified.
struct ModeRules {
    const HitMask* mask;      // the hits at this mode's odds; none: compare with hitBound
    std::uint32_t hitBound;
    const std::uint32_t* rowBounds;  // a hit's row is rowBase plus the bounds at or below its output
    int rowBoundCount;
    // The same bounds when there are at most four, the rest above every
    // output, so that they are counted in a fixed number of comparisons.
    std::array<std::uint32_t, 4> fewBounds;
    std::uint32_t rowBase;
    // When the rows into ProbabilityChange come first, all with one cap,
    // and the rows into TimeShortening after them, all of one length (as
    // on ミラクシオ), where a hit leads is one comparison of its output,
    // and the next stretch need not wait for a row's rule to be loaded.
    bool split;
    std::uint32_t changeBelow;  // outputs below it lead to ProbabilityChange
    std::int64_t changeStretch;
    std::int64_t shortStretch;
};

// Where a hit's row leads.
struct RowRule {
    PlayMode next;
    std::int64_t stretch;  // the cap or length of the stretch it starts
};

// What a run's machine, hours and carry-over fix for every day.
struct DayRules {
    std::int64_t normalEnd;   // Normal spins start while daySpins < normalEnd
    std::int64_t supportEnd;  // support spins start while daySpins < supportEnd
    std::array<ModeRules, 3> modes;  // indexed by PlayMode
    std::array<RowRule, kMostRows> rows;  // the Normal table's rows, then the support table's
    std::int64_t afterCapSpins;   // the TimeShortening stretch after a capped ProbabilityChange one
    bool timeTrigger;
    bool general;  // playDayOf<..., true> is needed (see there)
    std::int64_t changeSpins;  // when !general: the stretch of every ProbabilityChange
    std::int64_t shortSpins;   // and of every TimeShortening
    std::int64_t triggerNormalSpins;
    std::int64_t triggerShortSpins;
};

inline DayRules dayRules(const RunParameters& p, const Machine& machine, const BlockStream& blocks) {
    const double spinBudget = spinsPerHour * p.playHours;
    DayRules rules{};
    // daySpins is whole: daySpins < budget is daySpins < ceil(budget), and
    // daySpins > budget (which ends support play without carry-over) is
    // daySpins >= floor(budget) + 1.
    rules.normalEnd = static_cast<std::int64_t>(std::ceil(spinBudget));
    rules.supportEnd = p.carryOver == 0 ? static_cast<std::int64_t>(std::floor(spinBudget)) + 1 : kNoLimit;
    const auto normalRows = static_cast<std::uint32_t>(machine.normalRows.size());
    std::size_t r = 0;
    for (const std::vector<MachineRow>* table : {&machine.normalRows, &machine.supportRows}) {
        for (const MachineRow& row : *table) {
            rules.rows[r++] = RowRule{row.next, static_cast<std::int64_t>(row.stretchSpins)};
        }
    }
    for (const PlayMode mode : {PlayMode::Normal, PlayMode::ProbabilityChange, PlayMode::TimeShortening}) {
        const auto m = static_cast<std::size_t>(mode);
        ModeRules& rule = rules.modes[m];
        rule.hitBound = machine.hitBound[m];
        rule.mask = rule.hitBound == blocks.bounds.below[kNormalOdds] ? &blocks.block.hits[kNormalOdds]
                    : rule.hitBound == blocks.bounds.below[kProbabilityChangeOdds]
                        ? &blocks.block.hits[kProbabilityChangeOdds]
                        : nullptr;
        rule.rowBounds = machine.rowBounds[m].data();
        rule.rowBoundCount = static_cast<int>(machine.rowBounds[m].size());
        rule.fewBounds.fill(std::numeric_limits<std::uint32_t>::max());
        std::copy_n(machine.rowBounds[m].begin(), std::min(machine.rowBounds[m].size(), rule.fewBounds.size()),
                    rule.fewBounds.begin());
        rule.rowBase = mode == PlayMode::Normal ? 0 : normalRows;
        // The split form, when the table has it (rows of no share aside).
        const std::vector<MachineRow>& rows = machine.rowsOf(mode);
        rule.split = true;
        rule.changeBelow = 0;
        rule.changeStretch = -1;
        rule.shortStretch = -1;
        bool intoShortening = false;
        std::int32_t before = 0;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const bool empty = rows[k].last == before;
            before = rows[k].last;
            if (empty) continue;
            const bool change = rows[k].next == PlayMode::ProbabilityChange;
            std::int64_t& stretch = change ? rule.changeStretch : rule.shortStretch;
            const auto spins = static_cast<std::int64_t>(rows[k].stretchSpins);
            if (stretch >= 0 && stretch != spins) rule.split = false;
            stretch = spins;
            if (!change) {
                intoShortening = true;
            } else if (intoShortening) {
                rule.split = false;  // a row into ProbabilityChange after one into TimeShortening
            } else {
                rule.changeBelow = k < machine.rowBounds[m].size() ? machine.rowBounds[m][k] : rule.hitBound;
            }
        }
    }
    rules.afterCapSpins = static_cast<std::int64_t>(machine.shortSpinsAfterCap);
    rules.timeTrigger = machine.hasTimeTrigger;
    rules.general = rules.afterCapSpins == 0;
    for (const PlayMode mode : {PlayMode::ProbabilityChange, PlayMode::TimeShortening}) {
        const ModeRules& rule = rules.modes[static_cast<std::size_t>(mode)];
        rules.general = rules.general || !rule.split || rule.mask == nullptr || rule.changeStretch == 0 ||
                        rule.shortStretch == 0;
    }
    for (const MachineRow& row : machine.normalRows) rules.general = rules.general || row.stretchSpins == 0;
    // The split form also needs each support mode's stretch fixed by the
    // mode alone, in every table and after the cap.
    rules.changeSpins = -1;
    rules.shortSpins = rules.afterCapSpins;
    for (const ModeRules& rule : rules.modes) {
        rules.general = rules.general || !rule.split;
        for (const auto& [kind, spins] : {std::pair{&rules.changeSpins, rule.changeStretch},
                                          std::pair{&rules.shortSpins, rule.shortStretch}}) {
            if (spins < 0) continue;  // no row of that kind
            if (*kind < 0) *kind = spins;
            rules.general = rules.general || *kind != spins;
        }
    }
    rules.triggerNormalSpins = static_cast<std::int64_t>(machine.triggerNormalSpins);
    rules.triggerShortSpins = static_cast<std::int64_t>(machine.triggerShortSpins);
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

// The row (DayRules::rows) of a hit of `output` drawn under `mode`: counted,
// not searched, so that no branch depends on which row the hit fell in. (A
// hit's output is below its hit bound, so below the padding of fewBounds.)
inline std::uint32_t hitRow(const ModeRules& mode, std::uint32_t output) {
    std::uint32_t row = mode.rowBase;
    if (mode.rowBoundCount <= static_cast<int>(mode.fewBounds.size())) {
        for (const std::uint32_t bound : mode.fewBounds) row += static_cast<std::uint32_t>(output >= bound);
    } else {
        for (int j = 0; j < mode.rowBoundCount; ++j) row += static_cast<std::uint32_t>(output >= mode.rowBounds[j]);
    }
    return row;
}

// Settles the hit of output `at` drawn under `mode`; returns where it leads.
template <class Play>
inline RowRule settleHit(const DayRules& rules, const BlockStream& blocks, int at, const ModeRules& mode,
                         DayCounts& day, Play& play) {
    const std::uint32_t output = blocks.block.outputs[static_cast<std::size_t>(at)];
    const std::uint32_t row = hitRow(mode, output);
    play.hit(row);
    day.chain += 1;
    if (mode.split) {
        const bool change = output < mode.changeBelow;
        return RowRule{change ? PlayMode::ProbabilityChange : PlayMode::TimeShortening,
                       change ? mode.changeStretch : mode.shortStretch};
    }
    return rules.rows[row];
}

// Plays the support stretches of one chain from the entry into `mode` with
// a stretch of `stretch` spins; a hit in the first stretch is a first hit
// when `trigger` (the time trigger's stretch). True when the machine is back
// in Normal, false when the day has ended. (Machines like ミラクシオ play
// playSplitChain instead.)
template <bool kTrigger, class Play>
inline bool playChain(const DayRules& rules, BlockStream& blocks, int& next, PlayMode mode, std::int64_t stretch,
                      bool trigger, DayCounts& day, Play& play) {
    // The rules of both support modes at hand, so that each stretch picks
    // its own with selections rather than a load that waits for the mode.
    const ModeRules change = rules.modes[static_cast<std::size_t>(PlayMode::ProbabilityChange)];
    const ModeRules shortening = rules.modes[static_cast<std::size_t>(PlayMode::TimeShortening)];
    for (;;) {
        const bool inChange = mode == PlayMode::ProbabilityChange;
        // A stretch of 0 spins has reached its limit before any budget test.
        if (stretch == 0) {
            if (!inChange) return true;
            mode = PlayMode::TimeShortening;
            stretch = rules.afterCapSpins;
            continue;
        }
        const HitMask* mask = inChange ? change.mask : shortening.mask;
        const std::int64_t allowed = std::min(stretch, rules.supportEnd - day.daySpins);
        if (allowed <= 0) return false;
        const SpinRun run = mask != nullptr
                                ? drawRun(blocks, next, *mask, allowed)
                                : scanRun(blocks, next, inChange ? change.hitBound : shortening.hitBound, allowed);
        day.daySpins += run.spins;
        play.supportRun(run.spins);
        if (run.hit) {
            if (kTrigger && trigger) day.firstHits += 1;
            trigger = false;
            const RowRule row = settleHit(rules, blocks, run.at, inChange ? change : shortening, day, play);
            mode = row.next;
            stretch = row.stretch;
            continue;
        }
        if (run.spins < stretch) return false;  // the budget ran out
        if (!inChange) return true;
        mode = PlayMode::TimeShortening;
        stretch = rules.afterCapSpins;
        trigger = false;
    }
}

// playChain for machines like ミラクシオ (DayRules::general false): every
// table split, both support modes marked in the block, and each support
// mode's stretch fixed by the mode alone (changeSpins, shortSpins), so that
// a chain carries nothing but the mode. The chain starts in
// ProbabilityChange when `inChange`, else in TimeShortening.
template <class Play>
inline bool playSplitChain(const DayRules& rules, BlockStream& blocks, int& next, bool inChange, DayCounts& day,
                           Play& play) {
    const ModeRules& changeRules = rules.modes[static_cast<std::size_t>(PlayMode::ProbabilityChange)];
    const ModeRules& shortRules = rules.modes[static_cast<std::size_t>(PlayMode::TimeShortening)];
    const HitMask* const changeMask = changeRules.mask;
    const HitMask* const shortMask = shortRules.mask;
    const std::uint32_t changeAfterChange = changeRules.changeBelow;
    const std::uint32_t changeAfterShort = shortRules.changeBelow;
    const std::int64_t changeSpins = rules.changeSpins;
    const std::int64_t shortSpins = rules.shortSpins;
    for (;;) {
        const std::int64_t stretch = inChange ? changeSpins : shortSpins;
        const std::int64_t allowed = std::min(stretch, rules.supportEnd - day.daySpins);
        if (allowed <= 0) return false;
        const SpinRun run = drawRun(blocks, next, inChange ? *changeMask : *shortMask, allowed);
        day.daySpins += run.spins;
        play.supportRun(run.spins);
        if (run.hit) {
            const std::uint32_t output = blocks.block.outputs[static_cast<std::size_t>(run.at)];
            play.hit(hitRow(inChange ? changeRules : shortRules, output));
            day.chain += 1;
            inChange = output < (inChange ? changeAfterChange : changeAfterShort);
            continue;
        }
        if (run.spins < stretch) return false;  // the budget ran out
        if (!inChange) return true;
        inChange = false;  // the cap: TimeShortening of shortSpins (= afterCapSpins)
    }
}

// Plays one day as simulateDay does, from a fresh machine state; `played`
// brings the run-wide counters and takes back the day's counts, `play`
// brings the policy (already set for a fresh day) and takes it back.
//
// Entering a mode raises longestChain to the chain; within a chain the
// chain only grows, so raising it when the chain ends or the day ends
// gives the same maxima.
//
// kTrigger: the machine has a time trigger; a machine without one plays
// code that keeps no count of Normal spins. !kGeneral: the machine's
// tables are split (ModeRules::split), both support modes have a mask, no
// stretch is of 0 spins and each support mode's stretch is the same from
// every row and after the cap, as on ミラクシオ: its chains are played by
// playSplitChain, which leaves those cases out.
template <bool kTrigger, bool kGeneral, class Play>
inline void playDayOf(const DayRules& rules, BlockStream& blocks, DayCounts& played, Play& policy) {
    DayCounts day;  // local copies, which the compiler can keep in registers
    day.firstHits = played.firstHits;
    day.longestChain = played.longestChain;
    Play play = policy;
    int next = blocks.next;
    const ModeRules& normal = rules.modes[static_cast<std::size_t>(PlayMode::Normal)];
    std::int64_t normalSpins = 0;  // since the machine last entered Normal, for the time trigger
    for (;;) {
        const std::int64_t budgetLeft = rules.normalEnd - day.daySpins;
        if (budgetLeft <= 0) break;
        // The chain that follows: a Normal hit's, or the time trigger's stretch.
        // One place plays every chain, so that the compiler keeps it inline.
        PlayMode mode = PlayMode::TimeShortening;
        std::int64_t stretch = rules.triggerShortSpins;
        const bool trigger = kTrigger && normalSpins >= rules.triggerNormalSpins;
        if (!trigger) {
            const std::int64_t allowed =
                kTrigger ? std::min(budgetLeft, rules.triggerNormalSpins - normalSpins) : budgetLeft;
            const SpinRun run = drawRun(blocks, next, *normal.mask, allowed);
            day.daySpins += run.spins;
            if (kTrigger) normalSpins += run.spins;
            play.normalRun(run.spins);
            if (!run.hit) {
                if (!kTrigger) break;  // the budget ran out
                continue;                       // the budget ran out, or the trigger's count is reached
            }
            day.firstHits += 1;
            if (!kGeneral) {
                const std::uint32_t output = blocks.block.outputs[static_cast<std::size_t>(run.at)];
                play.hit(hitRow(normal, output));
                day.chain += 1;
                mode = output < normal.changeBelow ? PlayMode::ProbabilityChange : PlayMode::TimeShortening;
            } else {
                const RowRule row = settleHit(rules, blocks, run.at, normal, day, play);
                mode = row.next;
                stretch = row.stretch;
            }
        }
        const bool backInNormal =
            kGeneral ? playChain<kTrigger>(rules, blocks, next, mode, stretch, trigger, day, play)
                     : playSplitChain(rules, blocks, next, mode == PlayMode::ProbabilityChange, day, play);
        day.dayLongestChain = longer(day.dayLongestChain, day.chain);
        if (!backInNormal) break;
        day.chain = 0;
        normalSpins = 0;
    }
    day.longestChain = longer(day.longestChain, day.dayLongestChain);
    blocks.next = next;
    played = day;
    policy = play;
}

template <class Play>
inline void playDay(const DayRules& rules, BlockStream& blocks, DayCounts& played, Play& policy) {
    if (rules.timeTrigger) {
        playDayOf<true, true>(rules, blocks, played, policy);
    } else if (rules.general) {
        playDayOf<false, true>(rules, blocks, played, policy);
    } else {
        playDayOf<false, false>(rules, blocks, played, policy);
    }
}

}  // namespace pachisim::fast
