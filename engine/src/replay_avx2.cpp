// The replay's AVX2 kernels: the exact groups' day loop compiled for AVX2,
// and the rounded groups four at a time, one group in each lane of a
// vector, with the stepped sums of lane_sums.hpp. Built only for x86; the
// functions carry their target, and run only where the processor has AVX2.

#include <algorithm>

#include "lane_sums.hpp"
#include "replay_lanes.hpp"

namespace pachisim::replay {
namespace {

using namespace simd;

// The shared loop is inlined into this function, so it is compiled with this function's AVX2
// target, and the kernel table can hold its address.
__attribute__((target("avx2"))) void replayExactDayAvx2(const std::uint32_t* from, const std::uint32_t* to,
                                                        ExactBalls& balls) {
    replayExactDay(from, to, balls);
}

// The Normal cost of vector v, into slot k of `sums`.
template <int V>
PACHISIM_LANES void loadCost(const RoundedLanes& lanes, std::size_t v, int k, LaneSums<V>& sums) {
    // Lanes are numbered across vectors, so vector v starts at lane 4 * v; the 4 must equal the
    // width that avx2Days gives to roundedLanes.
    const std::size_t at = 4 * v;
    sums.x[k] = _mm256_loadu_pd(lanes.balance.data() + at);
    sums.d[k] = _mm256_loadu_pd(lanes.cost.data() + at);
    sums.dField[k] = loadWords(lanes.costField.data() + at);
    sums.dBit[k] = loadWords(lanes.costBit.data() + at);
    sums.dExact[k] = _mm256_loadu_pd(lanes.costExact.data() + at);
    // One bit per lane: all four take the cost, spare lanes included.
    sums.lanes[k] = 0xf;
    // These pointers lead into the RoundedBalls that roundedLanes was given, so that array must
    // neither move nor be destroyed while the days are replayed.
    for (int lane = 0; lane < 4; ++lane) sums.scalar[k][lane] = &lanes.balls[at + static_cast<std::size_t>(lane)]->negativeCost;
}

// After a Normal run of vector v: the lowest balance, then the payout.
PACHISIM_LANES void afterNormalRun(RoundedLanes& lanes, std::size_t v, __m256d after, const double* payout) {
    const std::size_t at = 4 * v;
    // The sample is taken before the payout is added, or a hit would hide the low point that led
    // to it. On a tie or a NaN, min_pd returns its second operand, the old lowest, as the
    // comparison in replayExactDay does.
    _mm256_storeu_pd(lanes.lowest.data() + at, _mm256_min_pd(after, _mm256_loadu_pd(lanes.lowest.data() + at)));
    const __m256d pay = _mm256_loadu_pd(payout + at);
    _mm256_storeu_pd(lanes.balance.data() + at, _mm256_add_pd(after, pay));
    _mm256_storeu_pd(lanes.total.data() + at, _mm256_add_pd(_mm256_loadu_pd(lanes.total.data() + at), pay));
}

// Balance and lowest must be 0 on entry, which LaneDays sees to; the total carries on from the day
// before. Lanes are stored back after each event, so the next event loads its start from there.
__attribute__((target("avx2"))) void replayRoundedDayAvx2(const std::uint32_t* from, const std::uint32_t* to,
                                                          RoundedLanes& lanes) {
    double* balance = lanes.balance.data();
    double* lowest = lanes.lowest.data();
    double* total = lanes.total.data();
    const std::size_t size = 4 * lanes.vectors;
    // The day's first run, from 0.
    if (from != to && (*from & kSupportBit) == 0 && (*from >> kSpinShift) < lanes.fromZero) {
        // Row n of the table holds every lane's balance after n spins. With 3 vectors a row has 12
        // entries, so a run of 5 spins starts at entry 60.
        const double* after = lanes.costsFromZero.data() + (*from >> kSpinShift) * size;
        const double* payout = lanes.payout[*from & kClassMask].data();
        for (std::size_t v = 0; v < lanes.vectors; ++v) afterNormalRun(lanes, v, _mm256_loadu_pd(after + 4 * v), payout);
        ++from;
    }
    for (const std::uint32_t* e = from; e != to; ++e) {
        // An event of 0x1283 gives 18 spins, the support bit set and class 3.
        const std::int64_t spins = *e >> kSpinShift;
        const double* payout = lanes.payout[*e & kClassMask].data();
        if ((*e & kSupportBit) == 0) {
            for (std::size_t v = 0; v < lanes.vectors; ++v) {
                LaneSums<1> sums;
                loadCost(lanes, v, 0, sums);
                __m256d after[1];
                laneSums(sums, spins, after);
                afterNormalRun(lanes, v, after[0], payout);
            }
        } else {
            for (std::size_t v = 0; v < lanes.vectors; ++v) {
                const std::size_t at = 4 * v;
                __m256d b = _mm256_loadu_pd(balance + at);
                __m256d t = _mm256_loadu_pd(total + at);
                // With no nonzero delta in the vector the spins change nothing, and only the
                // payout is added.
                if (lanes.anyDelta[v] != 0) {
                    // The balance and the total side by side.
                    LaneSums<2> sums;
                    sums.x[0] = b;
                    sums.x[1] = t;
                    const __m256d d = _mm256_loadu_pd(lanes.delta.data() + at);
                    // Lanes with a delta of 0 are left out of the sums: deltas 0, 1.5, 0, -2
                    // compare as 0101, which inverts to 1010, lanes 1 and 3.
                    const int nonzero = ~_mm256_movemask_pd(_mm256_cmp_pd(d, _mm256_setzero_pd(), _CMP_EQ_OQ)) & 0xf;
                    for (int k = 0; k < 2; ++k) {
                        sums.d[k] = d;
                        sums.dField[k] = loadWords(lanes.deltaField.data() + at);
                        sums.dBit[k] = loadWords(lanes.deltaBit.data() + at);
                        sums.dExact[k] = _mm256_loadu_pd(lanes.deltaExact.data() + at);
                        sums.lanes[k] = nonzero;
                        for (int lane = 0; lane < 4; ++lane) {
                            sums.scalar[k][lane] = &lanes.balls[at + static_cast<std::size_t>(lane)]->supportDelta;
                        }
                    }
                    __m256d after[2];
                    laneSums(sums, spins, after);
                    b = after[0];
                    t = after[1];
                }
                const __m256d pay = _mm256_loadu_pd(payout + at);
                // A support run leaves the lowest balance alone.
                _mm256_storeu_pd(balance + at, _mm256_add_pd(b, pay));
                _mm256_storeu_pd(total + at, _mm256_add_pd(t, pay));
            }
        }
    }
    (void)lowest;
}


std::unique_ptr<RoundedDays> avx2Days(std::span<const RoundedBalls> groups, const RunRecord& record) {
    return std::make_unique<LaneDays<replayRoundedDayAvx2>>(roundedLanes(groups, record, 4));
}

}  // namespace

// The table is built on the first call and lasts until the program ends, so callers may keep the
// pointer.
const ReplayKernels* avx2ReplayKernels() {
    static const ReplayKernels kernels{replayExactDayAvx2, avx2Days};
    return &kernels;
}

}  // namespace pachisim::replay
