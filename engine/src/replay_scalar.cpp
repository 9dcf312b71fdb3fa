// The replay's scalar kernels: every group one after the other, with the
// fast run's operations, one event at a time.

#include <memory>

#include "replay_kernels.hpp"

namespace pachisim::replay {
namespace {

// Replays one day's recorded events without vector code, for exact and for rounded ball counts,
// and hands out both ways in one kernel table. The day object made through the table first sets
// balance and lowest to 0 in each rounded group, then walks the events in order and updates the
// groups one by one. The totals are not reset, so they run on from day to day.
void replayExactDayScalar(const std::uint32_t* from, const std::uint32_t* to, ExactBalls& balls) {
    replayExactDay(from, to, balls);
}

void replayRoundedDay(const std::uint32_t* from, const std::uint32_t* to, std::span<RoundedBalls> groups) {
    for (const std::uint32_t* e = from; e != to; ++e) {
        const std::int64_t spins = *e >> kSpinShift;
        const std::size_t c = *e & kClassMask;
        if ((*e & kSupportBit) == 0) {
            for (RoundedBalls& g : groups) {
                g.balance = addSteps(g.balance, g.negativeCost, spins);
                // Taken after the run's cost and before its payout, so a win cannot hide the low
                // point before it.
                if (g.balance < g.lowest) g.lowest = g.balance;
                g.balance += g.payouts[c];
                g.total += g.payouts[c];
            }
        } else {
            for (RoundedBalls& g : groups) {
                // Adding 0 would leave both sums as they are.
                if (g.supportDelta.value != 0) {
                    g.balance = addSteps(g.balance, g.supportDelta, spins);
                    g.total = addSteps(g.total, g.supportDelta, spins);
                }
                g.balance += g.payouts[c];
                g.total += g.payouts[c];
            }
        }
    }
}

class ScalarDays final : public RoundedDays {
public:
    void replayDay(const std::uint32_t* from, const std::uint32_t* to, std::span<RoundedBalls> groups) override {
        for (RoundedBalls& balls : groups) {
            balls.balance = 0;
            balls.lowest = 0;
        }
        replayRoundedDay(from, to, groups);
    }
};

std::unique_ptr<RoundedDays> scalarDays(std::span<const RoundedBalls>, const RunRecord&) {
    return std::make_unique<ScalarDays>();
}

}  // namespace

const ReplayKernels& scalarReplayKernels() {
    static const ReplayKernels kernels{replayExactDayScalar, scalarDays};
    return kernels;
}

}  // namespace pachisim::replay
