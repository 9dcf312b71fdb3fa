// Replaying a run's money for many variants from its record.
//
// Groups of variants that share their balls are replayed in one of two
// ways, each in one pass over a day's events for all its groups at once:
// plain additions where no sum of the run can round (ExactBalls), and the
// stepped sums of addSteps elsewhere (RoundedBalls). The kernels of a SIMD
// level (replay_kernels.hpp) run both, a day at a time; this file groups the
// variants, lays out the lanes and settles the days, once per day and
// variant, not per event.

#include "pachisim/replay.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "replay_lanes.hpp"

namespace pachisim {
namespace replay {
namespace {

// The bits of a double, the key of the conditions that move the balls.
std::uint64_t bitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }

struct BallsKey {
    std::uint64_t spinRate, ballsPerRound, supportBallDelta;
    friend auto operator<=>(const BallsKey&, const BallsKey&) = default;
};

BallsKey ballsKey(const RunParameters& p) {
    return BallsKey{bitsOf(p.spinRate), bitsOf(p.ballsPerRound), bitsOf(p.supportBallDelta)};
}

// The variants that share one set of ball-moving conditions, with the
// addends of their day loop.
struct BallsGroup {
    std::vector<std::size_t> members;  // variant indices, ascending
    RepeatedAddend negativeCost;
    RepeatedAddend supportDelta;
    std::array<double, kClasses> payouts{};  // by class; the record's classes are used
    bool exactBalls = false;  // no sum of the run rounds (see exactSums)
};

// The smallest exponent e of the nonzero finite addends, each a whole
// multiple of 2^e; false when one is not finite.
bool commonGrain(std::span<const double> addends, int& grain) {
    grain = std::numeric_limits<int>::max();
    for (const double a : addends) {
        if (!std::isfinite(a)) return false;
        if (a == 0) continue;
        grain = std::min(grain, RepeatedAddend(a).exponent);
    }
    return true;
}

// True when any sum of the given counts of each addend, taken in any order,
// is exact: all addends are whole multiples of 2^e, and the sum of all their
// magnitudes stays below 2^52 * 2^e (half the range where every multiple of
// 2^e is a double, which leaves room for the rounding of this bound).
bool exactSums(std::span<const double> addends, std::span<const std::int64_t> counts) {
    int grain = 0;
    if (!commonGrain(addends, grain)) return false;
    if (grain == std::numeric_limits<int>::max()) return true;  // all zero
    double bound = 0;
    for (std::size_t i = 0; i < addends.size(); ++i) {
        bound += static_cast<double>(counts[i]) * std::fabs(addends[i]);
    }
    return bound < std::ldexp(1.0, 52 + grain);
}

BallsGroup ballsGroup(const RunRecord& record, const RunParameters& p) {
    BallsGroup group;
    group.negativeCost = RepeatedAddend(-(ballsPer1000Yen / p.spinRate));
    group.supportDelta = RepeatedAddend(p.supportBallDelta);
    const std::size_t classCount = record.classRounds.size();
    for (std::size_t c = 0; c < classCount; ++c) group.payouts[c] = p.ballsPerRound * record.classRounds[c];
    // Every partial sum of a day's balance, and of the run's payout total,
    // is a sum of some of the run's Normal costs, support deltas and payouts.
    std::vector<double> balls = {group.negativeCost.value, group.supportDelta.value};
    std::vector<std::int64_t> ballCounts = {record.normalSpins, record.supportSpins};
    for (std::size_t c = 0; c < classCount; ++c) {
        balls.push_back(group.payouts[c]);
        ballCounts.push_back(record.hitsByPayout[c]);
    }
    group.exactBalls = exactSums(balls, ballCounts);
    return group;
}

// The payout total of an exact group, from the counts of the record: the
// sum of all its support deltas and payouts, exact in any order.
double exactTotal(const RunRecord& record, const BallsGroup& group) {
    double total = static_cast<double>(record.supportSpins) * group.supportDelta.value;
    for (std::size_t c = 0; c < record.classRounds.size(); ++c) {
        total += static_cast<double>(record.hitsByPayout[c]) * group.payouts[c];
    }
    // The sum of no addend at all is +0, as the run's total starts.
    return total + 0.0;
}

}  // namespace

// Most spins of a day's first run that the table from 0 holds, and most
// entries of the table over all lanes (2 MiB).
constexpr std::size_t kMostFromZero = 4096;
constexpr std::size_t kMostFromZeroEntries = std::size_t{1} << 18;

RoundedLanes roundedLanes(std::span<const RoundedBalls> rounded, const RunRecord& record, std::size_t width) {
    RoundedLanes lanes;
    lanes.width = width;
    lanes.vectors = (rounded.size() + width - 1) / width;
    const std::size_t size = width * lanes.vectors;
    lanes.balance.assign(size, 0.0);
    lanes.lowest.assign(size, 0.0);
    lanes.total.assign(size, 0.0);
    for (std::size_t i = 0; i < size; ++i) {
        // Spare lanes repeat the last group; what they compute is not read.
        const RoundedBalls& g = rounded[std::min(i, rounded.size() - 1)];
        lanes.balls.push_back(&g);
        lanes.cost.push_back(g.negativeCost.value);
        lanes.delta.push_back(g.supportDelta.value);
        const LaneAddend cost = laneAddend(g.negativeCost);
        const LaneAddend delta = laneAddend(g.supportDelta);
        lanes.costField.push_back(cost.field);
        lanes.deltaField.push_back(delta.field);
        lanes.costBit.push_back(cost.bit);
        lanes.deltaBit.push_back(delta.bit);
        lanes.costExact.push_back(cost.exact);
        lanes.deltaExact.push_back(delta.exact);
        for (std::size_t c = 0; c < record.classRounds.size(); ++c) lanes.payout[c].push_back(g.payouts[c]);
    }
    for (std::size_t v = 0; v < lanes.vectors; ++v) {
        std::uint8_t any = 0;
        for (std::size_t lane = 0; lane < width; ++lane) any |= lanes.delta[width * v + lane] != 0 ? 1 : 0;
        lanes.anyDelta.push_back(any);
    }
    std::uint32_t dayStart = 0;
    for (const RecordedDay& day : record.days) {
        if (day.eventEnd != dayStart) {
            const auto spins = static_cast<std::size_t>(record.events[dayStart] >> kSpinShift);
            if (spins < kMostFromZero) lanes.fromZero = std::max(lanes.fromZero, spins + 1);
        }
        dayStart = day.eventEnd;
    }
    lanes.fromZero = std::min(lanes.fromZero, kMostFromZeroEntries / size);
    // One real subtraction after another, as the day plays them.
    lanes.costsFromZero.resize(lanes.fromZero * size);
    for (std::size_t i = 0; i < size; ++i) {
        double balls = 0;
        for (std::size_t n = 0; n < lanes.fromZero; ++n) {
            lanes.costsFromZero[n * size + i] = balls;
            balls += lanes.cost[i];
        }
    }
    return lanes;
}

RoundedBalls roundedBalls(const RunParameters& p, std::span<const double> classRounds) {
    RoundedBalls balls;
    balls.negativeCost = SteppedAddend(-(ballsPer1000Yen / p.spinRate));
    balls.supportDelta = SteppedAddend(p.supportBallDelta);
    for (std::size_t c = 0; c < classRounds.size(); ++c) balls.payouts[c] = p.ballsPerRound * classRounds[c];
    return balls;
}

const ReplayKernels& replayKernels(SimdLevel level) {
    const ReplayKernels* kernels = nullptr;
    switch (level) {
        case SimdLevel::Scalar: break;
        case SimdLevel::Avx2:
        case SimdLevel::Avx512: kernels = avx2ReplayKernels(); break;
        case SimdLevel::Simd128: kernels = simd128ReplayKernels(); break;
    }
    return kernels != nullptr ? *kernels : scalarReplayKernels();
}

}  // namespace replay

using namespace replay;

void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer) {
    replayRun(record, variants, tallies, observer, bestSimdLevel());
}

void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer, SimdLevel level) {
    const std::size_t count = std::min(variants.size(), tallies.size());

    // Groups of the variants that share their balls; the others are played.
    std::vector<std::pair<BallsKey, std::size_t>> keyed;
    std::vector<std::size_t> played;
    for (std::size_t i = 0; i < count; ++i) {
        if (sameEvents(record.parameters, variants[i])) {
            keyed.emplace_back(ballsKey(variants[i]), i);
        } else {
            played.push_back(i);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    std::vector<BallsGroup> groups;
    for (std::size_t k = 0; k < keyed.size(); ++k) {
        if (k == 0 || keyed[k].first != keyed[k - 1].first) {
            groups.push_back(ballsGroup(record, variants[keyed[k].second]));
        }
        groups.back().members.push_back(keyed[k].second);
    }

    ExactBalls exact;
    std::vector<std::size_t> exactGroups;
    std::vector<RoundedBalls> rounded;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const BallsGroup& group = groups[g];
        if (group.exactBalls) {
            exactGroups.push_back(g);
            exact.step[0].push_back(group.negativeCost.value);
            exact.step[1].push_back(group.supportDelta.value);
            for (std::size_t c = 0; c < record.classRounds.size(); ++c) exact.payout[c].push_back(group.payouts[c]);
        } else {
            RoundedBalls balls = roundedBalls(variants[group.members.front()], record.classRounds);
            balls.group = g;
            rounded.push_back(balls);
        }
    }
    exact.count = exactGroups.size();
    exact.balance.assign(exact.count, 0.0);
    exact.lowest.assign(exact.count, 0.0);
    const ReplayKernels& kernels = replayKernels(level);
    const std::unique_ptr<RoundedDays> roundedDays = rounded.empty() ? nullptr : kernels.roundedDays(rounded, record);

    for (std::size_t i = 0; i < count; ++i) tallies[i] = RunTally{};
    std::vector<double> closingBalance(groups.size()), closingLowest(groups.size());
    std::uint32_t dayStart = 0;
    for (std::size_t d = 0; d < record.days.size(); ++d) {
        const RecordedDay& day = record.days[d];
        const std::uint32_t* from = record.events.data() + dayStart;
        const std::uint32_t* to = record.events.data() + day.eventEnd;
        dayStart = day.eventEnd;

        if (exact.count != 0) {
            std::fill(exact.balance.begin(), exact.balance.end(), 0.0);
            std::fill(exact.lowest.begin(), exact.lowest.end(), 0.0);
            kernels.exactDay(from, to, exact);
            for (std::size_t k = 0; k < exact.count; ++k) {
                closingBalance[exactGroups[k]] = exact.balance[k];
                closingLowest[exactGroups[k]] = exact.lowest[k];
            }
        }
        if (!rounded.empty()) {
            roundedDays->replayDay(from, to, rounded);
            for (const RoundedBalls& balls : rounded) {
                closingBalance[balls.group] = balls.balance;
                closingLowest[balls.group] = balls.lowest;
            }
        }

        // Each variant settles the day from its group's balls.
        for (std::size_t g = 0; g < groups.size(); ++g) {
            MachineState closing;
            closing.ballBalance = closingBalance[g];
            closing.lowestBalance = closingLowest[g];
            for (const std::size_t i : groups[g].members) {
                const DayOutcome outcome = settleDay(closing, variants[i]);
                recordDay(tallies[i], outcome);
                if (observer) {
                    observer(i, DayReport{static_cast<std::int32_t>(d + 1), day.spins, day.firstHits,
                                          day.longestChain, outcome});
                }
            }
        }
    }

    std::vector<double> totals(groups.size());
    for (const std::size_t g : exactGroups) totals[g] = exactTotal(record, groups[g]);
    for (const RoundedBalls& balls : rounded) totals[balls.group] = balls.total;
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (const std::size_t i : groups[g].members) {
            tallies[i].firstHits = record.firstHits;
            tallies[i].totalPayoutBalls = totals[g];
            tallies[i].longestChain = record.longestChain;
        }
    }

    for (const std::size_t i : played) {
        RandomSource source = record.start;
        DayObserver forward;
        if (observer) forward = [&observer, i](const DayReport& report) { observer(i, report); };
        tallies[i] = simulateRun(variants[i], source, forward);
    }
}

}  // namespace pachisim
