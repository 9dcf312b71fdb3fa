// What the recorder, the replay and its vector kernels share: the layout of
// an event, the balls of the groups of variants, and the small interface
// through which the replay runs a day's events at one SIMD level.
//
// An event is one run of spins as the fast day loop plays it, in 32 bits:
// the spins in bits 8 and up, the mode in bit 7 (0 Normal, 1 support) and
// in bits 0-6 the payout class of the hit that ends the run (one class for
// each round count of the machine's tables; class 0: no hit or a hit of 0
// rounds, which pay nothing). Replaying an event does what the fast run's
// policy does for it: the repeated sum of the same addend (any exact form
// of it gives the bits of the loop of additions), the lowest balance after
// a Normal run, then the payout. Adding a payout of zero (of either sign)
// leaves a balance that is never -0 as it is, so a run without a hit may
// add the payout of class 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "pachisim/machine.hpp"
#include "pachisim/repeated_sum.hpp"
#include "pachisim/replay.hpp"

namespace pachisim::replay {

inline constexpr int kSpinShift = 8;
inline constexpr std::uint32_t kSupportBit = 0x80;
inline constexpr std::uint32_t kClassMask = 0x7f;
inline constexpr std::int64_t kMaxEventSpins = (std::int64_t{1} << (32 - kSpinShift)) - 1;
// Round counts are 0 to 100, so a machine has at most 101 classes.
inline constexpr std::size_t kClasses = 128;
static_assert(machineLimits::rounds.most < static_cast<std::int64_t>(kClasses));

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The balls of the groups whose every sum is exact, one array per field:
// every group goes through the same operations, so that the compiler can
// do several groups at once. With exact sums the order of the additions
// does not matter, and x + n * d is the n additions of d.
struct ExactBalls {
    std::size_t count = 0;
    std::vector<double> balance, lowest;
    std::vector<double> step[2];  // by mode: the Normal cost (negative), the support delta
    std::vector<double> payout[kClasses];
};

// Replays the events [from, to) of one day for every exact group, from the
// balances in `balls`. Forced inline, so that each kernel compiles it for
// its own instructions.
__attribute__((always_inline)) inline void replayExactDay(const std::uint32_t* from, const std::uint32_t* to,
                                                          ExactBalls& balls) {
    double* __restrict balance = balls.balance.data();
    double* __restrict lowest = balls.lowest.data();
    const std::size_t count = balls.count;
    for (const std::uint32_t* e = from; e != to; ++e) {
        const double spins = static_cast<double>(*e >> kSpinShift);
        const std::size_t mode = (*e & kSupportBit) != 0 ? 1 : 0;
        // Only a Normal run samples the lowest balance; adding infinity
        // keeps a support run's balance out of the minimum.
        const double unsampled = mode != 0 ? kInfinity : 0.0;
        const double* __restrict step = balls.step[mode].data();
        const double* __restrict payout = balls.payout[*e & kClassMask].data();
        for (std::size_t g = 0; g < count; ++g) {
            const double after = balance[g] + spins * step[g];
            const double sample = after + unsampled;
            lowest[g] = sample < lowest[g] ? sample : lowest[g];
            balance[g] = after + payout[g];
        }
    }
}

// The balls of a group whose sums may round: its balance and lowest
// balance of the day, and its payout total of the run so far.
struct RoundedBalls {
    std::size_t group = 0;
    double balance = 0;
    double lowest = 0;
    double total = 0;
    SteppedAddend negativeCost;
    SteppedAddend supportDelta;
    std::array<double, kClasses> payouts{};
};

// A group's balls for the conditions of `p`, with its payouts by class.
RoundedBalls roundedBalls(const RunParameters& p, std::span<const double> classRounds);

// The rounded groups' replay of one day after another.
class RoundedDays {
public:
    virtual ~RoundedDays() = default;
    // Replays the events [from, to) of one day for every group of `groups`
    // (the groups it was made for, in the same order) from balances of 0,
    // leaving each group's closing balance, its lowest balance and its
    // payout total so far in them.
    virtual void replayDay(const std::uint32_t* from, const std::uint32_t* to, std::span<RoundedBalls> groups) = 0;
};

// The replay at one SIMD level.
struct ReplayKernels {
    // Replays one day for the exact groups, as replayExactDay.
    void (*exactDay)(const std::uint32_t* from, const std::uint32_t* to, ExactBalls& balls);
    // The replay of the rounded groups `groups` (not empty) of `record`.
    std::unique_ptr<RoundedDays> (*roundedDays)(std::span<const RoundedBalls> groups, const RunRecord& record);
};

// The kernels of each level; null where this build has none of its own.
const ReplayKernels& scalarReplayKernels();
const ReplayKernels* avx2ReplayKernels();
const ReplayKernels* simd128ReplayKernels();

// The kernels that replayRun uses at `level`, which must be supported.
const ReplayKernels& replayKernels(SimdLevel level);

}  // namespace pachisim::replay
