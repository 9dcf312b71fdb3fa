// What the vector kernels of the replay share: the rounded groups laid out
// one group per lane, `width` lanes a vector, with their addends in the
// form the lane sums read, and the kernel of a day loop over them. The
// lane sums themselves are written for each instruction set
// (lane_sums.hpp for AVX2, replay_simd128.cpp).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "replay_kernels.hpp"

namespace pachisim::replay {

// Pieces of a stepped sum (binade edges passed) that the lanes take before
// the lanes not yet done take addSteps.
inline constexpr int kMostPieces = 40;

// The addend of one lane in the form that the lane sums read.
struct LaneAddend {
    std::int64_t field;  // exponent field of a normal addend (4095 for others: no steps)
    std::int64_t bit;    // exponent of its lowest set bit (4096 for others)
    double exact;        // 2^53 times that bit (0 for others: no exact sums)
};

inline LaneAddend laneAddend(const SteppedAddend& d) {
    if (!d.stepped) return LaneAddend{4095, 4096, 0.0};
    return LaneAddend{d.firstField, d.addend.exponent, std::ldexp(1.0, d.addend.exponent + 53)};
}

// The rounded groups in lanes; spare lanes of the last vector repeat the
// last group, and what they compute is not read.
struct RoundedLanes {
    std::size_t width = 0;    // lanes per vector
    std::size_t vectors = 0;
    std::vector<double> balance, lowest, total;  // `width` per vector
    std::vector<double> cost, delta;             // the addends
    std::vector<std::int64_t> costField, deltaField;  // their exponent fields (4095: no steps)
    std::vector<std::int64_t> costBit, deltaBit;      // the exponents of their lowest set bits
    std::vector<double> costExact, deltaExact;        // 2^53 times their lowest set bits
    std::array<std::vector<double>, kClasses> payout;
    std::vector<const RoundedBalls*> balls;      // the group of each lane, for its scalar sums
    std::vector<std::uint8_t> anyDelta;          // per vector: a lane has a nonzero delta
    // Every day starts with a Normal run from a balance of 0: the balance
    // after n such spins, for n below `fromZero`, lane by lane.
    std::size_t fromZero = 0;
    std::vector<double> costsFromZero;  // [n * lanes + lane]
};

// The lanes of `width` for `groups` (not empty) of `record`.
RoundedLanes roundedLanes(std::span<const RoundedBalls> groups, const RunRecord& record, std::size_t width);

// The rounded groups' days through a kernel that replays one day of lanes.
template <void (*Day)(const std::uint32_t*, const std::uint32_t*, RoundedLanes&)>
class LaneDays final : public RoundedDays {
public:
    explicit LaneDays(RoundedLanes lanes) : lanes_(std::move(lanes)) {}

    void replayDay(const std::uint32_t* from, const std::uint32_t* to, std::span<RoundedBalls> groups) override {
        std::fill(lanes_.balance.begin(), lanes_.balance.end(), 0.0);
        std::fill(lanes_.lowest.begin(), lanes_.lowest.end(), 0.0);
        Day(from, to, lanes_);
        for (std::size_t k = 0; k < groups.size(); ++k) {
            groups[k].balance = lanes_.balance[k];
            groups[k].lowest = lanes_.lowest[k];
            groups[k].total = lanes_.total[k];
        }
    }

private:
    RoundedLanes lanes_;
};

}  // namespace pachisim::replay
