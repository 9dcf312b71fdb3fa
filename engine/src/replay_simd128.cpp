// The replay's WebAssembly SIMD128 kernels: the exact groups' day loop
// compiled for SIMD128, and the rounded groups two at a time, one group in
// each lane of a vector, with the same stepped sums as the AVX2 kernels
// (replay_avx2.cpp and lane_sums.hpp, which hold their reasoning), written
// for two lanes. Compiled only into the page's SIMD module, with -msimd128.

#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "replay_lanes.hpp"

namespace pachisim::replay {
namespace {

// Replays a day's events for rounded groups, giving each lane the result of adding its addend once
// per spin without making every addition. laneSums first tries one exact multiply and add, then
// moves in equal steps through one binade at a time, and leaves lanes still open to the scalar
// addSteps. The day function uses it for the balance in Normal runs and for balance and total in
// Support runs, and adds the payout afterwards.
constexpr std::size_t kWidth = 2;
constexpr int kAll = 0x3;
constexpr std::int64_t kFraction = (std::int64_t{1} << 52) - 1;

#define PACHISIM_LANES __attribute__((always_inline)) inline

PACHISIM_LANES v128_t splat64(std::int64_t v) { return wasm_i64x2_splat(v); }
PACHISIM_LANES v128_t load(const void* p) { return wasm_v128_load(p); }
PACHISIM_LANES void store(void* p, v128_t v) { wasm_v128_store(p, v); }
// As x86's andnot, blendv, max and min: ~a & b; b where the mask is set;
// a > b ? a : b; a < b ? a : b.
PACHISIM_LANES v128_t andNot(v128_t a, v128_t b) { return wasm_v128_andnot(b, a); }
PACHISIM_LANES v128_t blend(v128_t a, v128_t b, v128_t mask) { return wasm_v128_bitselect(b, a, mask); }
// The operands are swapped because pmax returns its first one when the comparison fails, so b
// comes back on a NaN or a tie.
PACHISIM_LANES v128_t maxOf(v128_t a, v128_t b) { return wasm_f64x2_pmax(b, a); }
PACHISIM_LANES v128_t minOf(v128_t a, v128_t b) { return wasm_f64x2_pmin(b, a); }

PACHISIM_LANES v128_t fieldOf(v128_t x) { return wasm_v128_and(wasm_u64x2_shr(x, 52), splat64(0x7ff)); }

// How far x moves per addition of d inside its binade: d rounded to x's spacing. Where that is not
// constant, step is 0 and valid is clear.
PACHISIM_LANES v128_t laneStep(v128_t x, v128_t d, v128_t dField, v128_t& valid) {
    const v128_t field = fieldOf(x);
    const v128_t shift = wasm_i64x2_sub(field, dField);
    // From 2 up, |d| is below half the binade's start, so d + m stays in m's binade. Up to 53, d
    // does not round to a step of 0, by which lanePiece would divide.
    const v128_t shiftOk = wasm_v128_and(wasm_i64x2_gt(shift, splat64(1)), wasm_i64x2_gt(splat64(54), shift));
    const v128_t fieldOk = wasm_v128_and(wasm_i64x2_gt(field, splat64(53)), wasm_i64x2_gt(splat64(0x7ff), field));
    // m is 1.5 times the binade's start, so adding and subtracting it rounds d for either sign.
    // For x = 100 the binade starts at 64 and m is 96.
    const v128_t m = wasm_v128_or(wasm_i64x2_shl(field, 52), splat64(std::int64_t{1} << 51));
    const v128_t step = wasm_f64x2_sub(wasm_f64x2_add(d, m), m);
    // Half the spacing, 2^-47 for x = 100. A d exactly between two multiples rounds to even, which
    // depends on x's last bit, so no single step fits.
    const v128_t half = wasm_i64x2_shl(wasm_i64x2_sub(field, splat64(53)), 52);
    const v128_t off = wasm_f64x2_abs(wasm_f64x2_sub(d, step));
    const v128_t tie = wasm_f64x2_eq(off, half);
    valid = andNot(tie, wasm_v128_and(shiftOk, fieldOk));
    return wasm_v128_and(step, valid);
}

// Takes the whole steps that fit in x's binade, at most rest, then one true addition of d, which
// may cross the border. An invalid lane makes only that addition; a lane with rest 0 stays
// unchanged.
PACHISIM_LANES void lanePiece(v128_t step, v128_t valid, v128_t& x, v128_t& rest, v128_t d) {
    const v128_t binade = andNot(splat64(kFraction), x);
    const v128_t inward = wasm_i64x2_gt(wasm_i64x2_splat(0), wasm_v128_xor(x, step));
    // Stops one spacing short of the binade's first or last value, because the spacing changes at
    // the border.
    const v128_t limitBits = wasm_v128_or(binade, blend(splat64(kFraction - 1), splat64(1), inward));
    const v128_t inside = wasm_f64x2_div(wasm_f64x2_sub(limitBits, x), step);
    v128_t steps = maxOf(wasm_f64x2_floor(inside), wasm_f64x2_splat(0.0));
    steps = wasm_v128_and(minOf(steps, rest), valid);
    const v128_t stepped = wasm_f64x2_add(x, wasm_f64x2_mul(steps, step));
    const v128_t left = wasm_f64x2_sub(rest, steps);
    const v128_t more = wasm_f64x2_gt(left, wasm_f64x2_splat(0.0));
    x = blend(stepped, wasm_f64x2_add(stepped, d), more);
    rest = wasm_f64x2_sub(left, wasm_v128_and(more, wasm_f64x2_splat(1.0)));
}

PACHISIM_LANES v128_t laneFinish(v128_t step, v128_t valid, v128_t x, v128_t rest, v128_t& ok) {
    const v128_t y = wasm_f64x2_add(x, wasm_f64x2_mul(rest, step));
    const v128_t binade = andNot(splat64(kFraction), x);
    // An unsigned range test, made with a signed compare by flipping the top bit: y must lie 1 to
    // kFraction - 1 above the binade's start in bits. An offset of 0 wraps to the largest value
    // and fails.
    const v128_t above = wasm_v128_xor(wasm_i64x2_sub(wasm_i64x2_sub(y, binade), splat64(1)),
                                       splat64(std::numeric_limits<std::int64_t>::min()));
    const v128_t inside = wasm_i64x2_gt(splat64(std::numeric_limits<std::int64_t>::min() + kFraction - 1), above);
    const v128_t done = wasm_f64x2_eq(rest, wasm_f64x2_splat(0.0));
    ok = wasm_v128_or(done, wasm_v128_and(valid, inside));
    return blend(y, x, done);
}

// Sets exact where the n single additions would not round either. Partial sums are multiples of
// the smaller lowest set bit of x and d and lie between x and the sum, so they are representable
// if both ends are below 2^53 times that bit.
PACHISIM_LANES v128_t laneExactSum(v128_t x, v128_t d, v128_t dBit, v128_t dExact, v128_t n, v128_t& exact) {
    const v128_t field = fieldOf(x);
    const v128_t mantissa = wasm_v128_or(wasm_v128_and(x, splat64(kFraction)), splat64(std::int64_t{1} << 52));
    const v128_t low = wasm_v128_and(mantissa, wasm_i64x2_neg(mantissa));
    const v128_t two52 = wasm_f64x2_splat(4503599627370496.0);
    // Turns the lowest set bit into a double whose exponent is its position. For a power of two
    // this gives 0, the bound falls below |x|, and the lane is left to the stepped sum.
    const v128_t lowValue = wasm_f64x2_sub(wasm_v128_or(low, two52), two52);
    const v128_t t = wasm_i64x2_sub(wasm_u64x2_shr(lowValue, 52), splat64(1023));
    // For x = 5, field is 1025 and t is 50, so xField is 1076 and the bound 2^53. A dBit of -2
    // gives 1074, or 2^51, and the smaller counts.
    const v128_t xField = wasm_i64x2_add(wasm_i64x2_add(field, t), splat64(1));
    const v128_t dFieldOfBound = wasm_i64x2_add(dBit, splat64(1076));
    const v128_t boundField = blend(xField, dFieldOfBound, wasm_i64x2_gt(xField, dFieldOfBound));
    const v128_t bound = wasm_i64x2_shl(boundField, 52);
    const v128_t total = wasm_f64x2_mul(n, d);
    const v128_t sum = wasm_f64x2_add(x, total);
    const v128_t fieldOk = wasm_v128_and(wasm_i64x2_gt(field, wasm_i64x2_splat(0)), wasm_i64x2_gt(splat64(2047), boundField));
    const v128_t xOk = wasm_f64x2_lt(wasm_f64x2_abs(x), bound);
    const v128_t sumOk = wasm_f64x2_lt(wasm_f64x2_abs(sum), bound);
    const v128_t totalOk = wasm_f64x2_lt(wasm_f64x2_abs(total), dExact);
    exact = wasm_v128_and(fieldOk, wasm_v128_and(wasm_v128_and(xOk, sumOk), totalOk));
    return sum;
}

PACHISIM_LANES v128_t laneMask(int lanes) { return wasm_i64x2_make(lanes & 1 ? -1 : 0, lanes & 2 ? -1 : 0); }

// x after n additions of d in the lanes of a vector, as the AVX2 laneSums
// (one function, called for each sum, which keeps the module small).
struct LaneSums {
    v128_t x;
    v128_t d;
    v128_t dField;
    v128_t dBit;
    v128_t dExact;
    int lanes;
    const SteppedAddend* scalar[kWidth];
};

v128_t laneSums(const LaneSums& in, std::int64_t n) {
    const v128_t count = wasm_f64x2_splat(static_cast<double>(n));
    v128_t exact;
    v128_t out = laneExactSum(in.x, in.d, in.dBit, in.dExact, count, exact);
    // Lanes not asked for count as done, so they cannot prolong the loop.
    v128_t done = wasm_v128_or(laneMask(~in.lanes & kAll), exact);
    v128_t y = in.x;
    v128_t rest = count;
    for (int piece = 0;; ++piece) {
        v128_t valid;
        const v128_t step = laneStep(y, in.d, in.dField, valid);
        v128_t ok;
        const v128_t finished = laneFinish(step, valid, y, rest, ok);
        out = blend(out, finished, andNot(done, ok));
        done = wasm_v128_or(done, ok);
        if (wasm_i64x2_bitmask(done) == kAll || piece == kMostPieces) break;
        lanePiece(step, valid, y, rest, in.d);
    }
    const int finished = static_cast<int>(wasm_i64x2_bitmask(done));
    if (finished != kAll) {
        double before[kWidth];
        double after[kWidth];
        store(before, in.x);
        store(after, out);
        for (std::size_t lane = 0; lane < kWidth; ++lane) {
            // Starts again from the original x with all n additions, so the pieces already taken
            // do not count twice.
            if (((finished >> lane) & 1) == 0) after[lane] = addSteps(before[lane], *in.scalar[lane], n);
        }
        out = load(after);
    }
    return blend(out, in.x, laneMask(~in.lanes & kAll));
}

// The Normal cost of vector v.
PACHISIM_LANES void loadCost(const RoundedLanes& lanes, std::size_t v, LaneSums& sums) {
    const std::size_t at = kWidth * v;
    sums.x = load(lanes.balance.data() + at);
    sums.d = load(lanes.cost.data() + at);
    sums.dField = load(lanes.costField.data() + at);
    sums.dBit = load(lanes.costBit.data() + at);
    sums.dExact = load(lanes.costExact.data() + at);
    sums.lanes = kAll;
    for (std::size_t lane = 0; lane < kWidth; ++lane) sums.scalar[lane] = &lanes.balls[at + lane]->negativeCost;
}

PACHISIM_LANES void afterNormalRun(RoundedLanes& lanes, std::size_t v, v128_t after, const double* payout) {
    const std::size_t at = kWidth * v;
    store(lanes.lowest.data() + at, minOf(after, load(lanes.lowest.data() + at)));
    const v128_t pay = load(payout + at);
    store(lanes.balance.data() + at, wasm_f64x2_add(after, pay));
    store(lanes.total.data() + at, wasm_f64x2_add(load(lanes.total.data() + at), pay));
}

void replayRoundedDaySimd128(const std::uint32_t* from, const std::uint32_t* to, RoundedLanes& lanes) {
    double* balance = lanes.balance.data();
    double* total = lanes.total.data();
    const std::size_t size = kWidth * lanes.vectors;
    // The table has one row of size values per spin count: with 3 vectors, 40 spins start at 240.
    // The stored balance is not read, so this path relies on the day starting at 0.
    if (from != to && (*from & kSupportBit) == 0 && (*from >> kSpinShift) < lanes.fromZero) {
        // The day's first run, from 0.
        const double* after = lanes.costsFromZero.data() + (*from >> kSpinShift) * size;
        const double* payout = lanes.payout[*from & kClassMask].data();
        for (std::size_t v = 0; v < lanes.vectors; ++v) afterNormalRun(lanes, v, load(after + kWidth * v), payout);
        ++from;
    }
    for (const std::uint32_t* e = from; e != to; ++e) {
        const std::int64_t spins = *e >> kSpinShift;
        const double* payout = lanes.payout[*e & kClassMask].data();
        if ((*e & kSupportBit) == 0) {
            for (std::size_t v = 0; v < lanes.vectors; ++v) {
                LaneSums sums;
                loadCost(lanes, v, sums);
                afterNormalRun(lanes, v, laneSums(sums, spins), payout);
            }
            continue;
        }
        for (std::size_t v = 0; v < lanes.vectors; ++v) {
            const std::size_t at = kWidth * v;
            v128_t b = load(balance + at);
            v128_t t = load(total + at);
            if (lanes.anyDelta[v] != 0) {
                // The balance, then the total.
                LaneSums sums;
                sums.d = load(lanes.delta.data() + at);
                sums.dField = load(lanes.deltaField.data() + at);
                sums.dBit = load(lanes.deltaBit.data() + at);
                sums.dExact = load(lanes.deltaExact.data() + at);
                // A group with a delta of 0 can share a vector with one that has a delta; its lane
                // is left out and keeps its value.
                sums.lanes = ~static_cast<int>(wasm_i64x2_bitmask(wasm_f64x2_eq(sums.d, wasm_f64x2_splat(0.0)))) & kAll;
                for (std::size_t lane = 0; lane < kWidth; ++lane) sums.scalar[lane] = &lanes.balls[at + lane]->supportDelta;
                sums.x = b;
                b = laneSums(sums, spins);
                // The total needs its own sum because rounding depends on the starting value.
                sums.x = t;
                t = laneSums(sums, spins);
            }
            const v128_t pay = load(payout + at);
            store(balance + at, wasm_f64x2_add(b, pay));
            store(total + at, wasm_f64x2_add(t, pay));
        }
    }
}

void replayExactDaySimd128(const std::uint32_t* from, const std::uint32_t* to, ExactBalls& balls) {
    replayExactDay(from, to, balls);
}

std::unique_ptr<RoundedDays> simd128Days(std::span<const RoundedBalls> groups, const RunRecord& record) {
    // The lanes must be laid out with the same width by which the day function steps through them.
    return std::make_unique<LaneDays<replayRoundedDaySimd128>>(roundedLanes(groups, record, kWidth));
}

}  // namespace

// Callers must allow for null, which this function returns in a build without SIMD128.
const ReplayKernels* simd128ReplayKernels() {
    static const ReplayKernels kernels{replayExactDaySimd128, simd128Days};
    return &kernels;
}

}  // namespace pachisim::replay
