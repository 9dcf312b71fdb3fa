// Stepped sums four at a time, in the lanes of an AVX2 vector, with the
// arithmetic of addSteps and without a branch on the data: each of a few
// pieces takes the steps that stay inside the binade of x and one real
// addition over its edge, and a last closed form ends inside a binade; one
// exact sum serves where no partial sum rounds. A lane that needs more
// pieces, or meets a binade without a step, takes addSteps itself from
// where it started. The step of x's binade is worked out from x: the
// addend rounded to the unit of x, (d + M) - M with M = 1.5 * 2^e in x's
// binade, where the addend is below a quarter of the binade and no tie.
//
// The functions are compiled for AVX2 through target attributes and forced
// inline into a caller compiled the same way; only that caller is called
// from portable code, after a check that the processor has AVX2. Only x86
// builds compile a file that includes this one.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "pachisim/repeated_sum.hpp"
#include "replay_lanes.hpp"

#include <immintrin.h>

#define PACHISIM_LANES __attribute__((target("avx2"), always_inline)) inline

namespace pachisim::simd {

using replay::kMostPieces;

constexpr std::int64_t kFraction = (std::int64_t{1} << 52) - 1;

PACHISIM_LANES __m256i splat64(std::int64_t v) { return _mm256_set1_epi64x(v); }

PACHISIM_LANES __m256i loadWords(const std::int64_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

// The step of x's binade for addend d, and where it holds.
PACHISIM_LANES __m256d laneStep(__m256d x, __m256d d, __m256i dField, __m256i& valid) {
    const __m256i xb = _mm256_castpd_si256(x);
    const __m256i field = _mm256_and_si256(_mm256_srli_epi64(xb, 52), splat64(0x7ff));
    const __m256i shift = _mm256_sub_epi64(field, dField);
    const __m256i shiftOk = _mm256_and_si256(_mm256_cmpgt_epi64(shift, splat64(1)), _mm256_cmpgt_epi64(splat64(54), shift));
    // Half a unit must be a normal number, and x finite.
    const __m256i fieldOk = _mm256_and_si256(_mm256_cmpgt_epi64(field, splat64(53)), _mm256_cmpgt_epi64(splat64(0x7ff), field));
    const __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_slli_epi64(field, 52), splat64(std::int64_t{1} << 51)));
    const __m256d step = _mm256_sub_pd(_mm256_add_pd(d, m), m);
    const __m256d half = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_sub_epi64(field, splat64(53)), 52));
    const __m256d off = _mm256_andnot_pd(_mm256_set1_pd(-0.0), _mm256_sub_pd(d, step));
    const __m256i tie = _mm256_castpd_si256(_mm256_cmp_pd(off, half, _CMP_EQ_OQ));
    valid = _mm256_andnot_si256(tie, _mm256_and_si256(shiftOk, fieldOk));
    return _mm256_and_pd(step, _mm256_castsi256_pd(valid));  // 0 where there is none
}

// One piece: the steps of x's binade that end inside it (all that remain,
// if they fit), then one real addition if any remain.
PACHISIM_LANES void lanePiece(__m256d step, __m256i valid, __m256d& x, __m256d& rest, __m256d d) {
    const __m256i xb = _mm256_castpd_si256(x);
    const __m256i binade = _mm256_andnot_si256(splat64(kFraction), xb);
    // Signs that differ: the steps go inward, toward the binade's first
    // value but one; else outward, toward its last but one.
    const __m256i inward = _mm256_cmpgt_epi64(_mm256_setzero_si256(), _mm256_xor_si256(xb, _mm256_castpd_si256(step)));
    const __m256i limitBits = _mm256_or_si256(binade, _mm256_blendv_epi8(splat64(kFraction - 1), splat64(1), inward));
    const __m256d inside = _mm256_div_pd(_mm256_sub_pd(_mm256_castsi256_pd(limitBits), x), step);
    // NaN and negative counts (no step, or x beyond the limit) give 0.
    __m256d steps = _mm256_max_pd(_mm256_floor_pd(inside), _mm256_setzero_pd());
    steps = _mm256_and_pd(_mm256_min_pd(steps, rest), _mm256_castsi256_pd(valid));
    const __m256d stepped = _mm256_add_pd(x, _mm256_mul_pd(steps, step));
    const __m256d left = _mm256_sub_pd(rest, steps);
    const __m256d more = _mm256_cmp_pd(left, _mm256_setzero_pd(), _CMP_GT_OQ);
    x = _mm256_blendv_pd(stepped, _mm256_add_pd(stepped, d), more);
    rest = _mm256_sub_pd(left, _mm256_and_pd(more, _mm256_set1_pd(1.0)));
}

// The closed form of the rest in x's binade, and where it holds: it ends
// inside the binade, or nothing is left.
PACHISIM_LANES __m256d laneFinish(__m256d step, __m256i valid, __m256d x, __m256d rest, __m256d& ok) {
    const __m256d y = _mm256_add_pd(x, _mm256_mul_pd(rest, step));
    const __m256i binade = _mm256_andnot_si256(splat64(kFraction), _mm256_castpd_si256(x));
    // 0 <= fraction field - 1 < 2^52 - 2, unsigned, with the same sign and
    // binade; with the top bits flipped that is a signed comparison.
    const __m256i above = _mm256_xor_si256(_mm256_sub_epi64(_mm256_sub_epi64(_mm256_castpd_si256(y), binade), splat64(1)),
                                           splat64(std::numeric_limits<std::int64_t>::min()));
    const __m256i inside = _mm256_cmpgt_epi64(splat64(std::numeric_limits<std::int64_t>::min() + kFraction - 1), above);
    const __m256d done = _mm256_cmp_pd(rest, _mm256_setzero_pd(), _CMP_EQ_OQ);
    ok = _mm256_or_pd(done, _mm256_castsi256_pd(_mm256_and_si256(valid, inside)));
    return _mm256_blendv_pd(y, x, done);
}

// x + n * d in the lanes where no partial sum rounds, as in addSteps: x
// and d are whole multiples of 2^g, the lower of their lowest set bits,
// and the sum stays below 2^53 * 2^g, with n * d below 2^53 times d's
// lowest bit. (Lanes of an addend without steps have no such bound.)
PACHISIM_LANES __m256d laneExactSum(__m256d x, __m256d d, __m256i dBit, __m256d dExact, __m256d n, __m256i& exact) {
    const __m256i xb = _mm256_castpd_si256(x);
    const __m256i field = _mm256_and_si256(_mm256_srli_epi64(xb, 52), splat64(0x7ff));
    const __m256i mantissa = _mm256_or_si256(_mm256_and_si256(xb, splat64(kFraction)), splat64(std::int64_t{1} << 52));
    // The lowest set bit 2^t of the mantissa, as a double: its exponent field is 1023 + t.
    const __m256i low = _mm256_and_si256(mantissa, _mm256_sub_epi64(_mm256_setzero_si256(), mantissa));
    const __m256d two52 = _mm256_set1_pd(4503599627370496.0);
    const __m256d lowValue = _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(low, _mm256_castpd_si256(two52))), two52);
    const __m256i t = _mm256_sub_epi64(_mm256_srli_epi64(_mm256_castpd_si256(lowValue), 52), splat64(1023));
    // x's lowest bit is 2^(field - 1075 + t), d's 2^dBit; 2^53 times the
    // lower one has the exponent field of the lower of field + t + 1 and
    // dBit + 1076.
    const __m256i xField = _mm256_add_epi64(_mm256_add_epi64(field, t), splat64(1));
    const __m256i dFieldOfBound = _mm256_add_epi64(dBit, splat64(1076));
    const __m256i boundField = _mm256_blendv_epi8(xField, dFieldOfBound, _mm256_cmpgt_epi64(xField, dFieldOfBound));
    const __m256d bound = _mm256_castsi256_pd(_mm256_slli_epi64(boundField, 52));
    const __m256d total = _mm256_mul_pd(n, d);
    const __m256d sum = _mm256_add_pd(x, total);
    const __m256d magnitude = _mm256_set1_pd(-0.0);
    // A normal x, and a bound that is a finite power of two.
    const __m256i fieldOk = _mm256_and_si256(_mm256_cmpgt_epi64(field, _mm256_setzero_si256()),
                                             _mm256_cmpgt_epi64(splat64(2047), boundField));
    const __m256d xOk = _mm256_cmp_pd(_mm256_andnot_pd(magnitude, x), bound, _CMP_LT_OQ);
    const __m256d sumOk = _mm256_cmp_pd(_mm256_andnot_pd(magnitude, sum), bound, _CMP_LT_OQ);
    const __m256d totalOk = _mm256_cmp_pd(_mm256_andnot_pd(magnitude, total), dExact, _CMP_LT_OQ);
    exact = _mm256_and_si256(fieldOk, _mm256_castpd_si256(_mm256_and_pd(_mm256_and_pd(xOk, sumOk), totalOk)));
    return sum;
}

// x after n additions of d in every lane of V vectors, which go through
// the same steps side by side so that their latencies overlap; lanes
// outside `lanes` keep x. A lane is done by one exact sum, or by the closed
// form of x's binade after as many pieces as it needs, up to kMostPieces;
// the pieces go on while any lane needs them. A lane still not done takes
// addSteps.

template <int V>
struct LaneSums {
    __m256d x[V];
    __m256d d[V];
    __m256i dField[V];
    __m256i dBit[V];
    __m256d dExact[V];
    int lanes[V];
    const SteppedAddend* scalar[V][4];
};

PACHISIM_LANES __m256d laneMask(int lanes) {
    return _mm256_castsi256_pd(_mm256_setr_epi64x(lanes & 1 ? -1 : 0, lanes & 2 ? -1 : 0, lanes & 4 ? -1 : 0,
                                                  lanes & 8 ? -1 : 0));
}

template <int V>
PACHISIM_LANES void laneSums(const LaneSums<V>& in, std::int64_t n, __m256d (&out)[V]) {
    const __m256d count = _mm256_set1_pd(static_cast<double>(n));
    __m256d done[V];
    __m256d y[V];
    __m256d rest[V];
    for (int k = 0; k < V; ++k) {
        __m256i exact;
        out[k] = laneExactSum(in.x[k], in.d[k], in.dBit[k], in.dExact[k], count, exact);
        done[k] = _mm256_or_pd(laneMask(~in.lanes[k] & 0xf), _mm256_castsi256_pd(exact));
        y[k] = in.x[k];
        rest[k] = count;
    }
    for (int piece = 0;; ++piece) {
        int all = 0xf;
        __m256d step[V];
        __m256i valid[V];
        for (int k = 0; k < V; ++k) {
            step[k] = laneStep(y[k], in.d[k], in.dField[k], valid[k]);
            __m256d ok;
            const __m256d finished = laneFinish(step[k], valid[k], y[k], rest[k], ok);
            out[k] = _mm256_blendv_pd(out[k], finished, _mm256_andnot_pd(done[k], ok));
            done[k] = _mm256_or_pd(done[k], ok);
            all &= _mm256_movemask_pd(done[k]);
        }
        if (all == 0xf || piece == kMostPieces) break;
        for (int k = 0; k < V; ++k) lanePiece(step[k], valid[k], y[k], rest[k], in.d[k]);
    }
    for (int k = 0; k < V; ++k) {
        const int finished = _mm256_movemask_pd(done[k]);
        if (finished != 0xf) {
            double before[4];
            double after[4];
            _mm256_storeu_pd(before, in.x[k]);
            _mm256_storeu_pd(after, out[k]);
            for (int lane = 0; lane < 4; ++lane) {
                if (((finished >> lane) & 1) == 0) after[lane] = addSteps(before[lane], *in.scalar[k][lane], n);
            }
            out[k] = _mm256_loadu_pd(after);
        }
        out[k] = _mm256_blendv_pd(out[k], in.x[k], laneMask(~in.lanes[k] & 0xf));
    }
}

}  // namespace pachisim::simd
