// A run of the same rounded addition, x + d + d + ... (n times, every sum
// rounded to double), in closed form. Where all partial sums are whole
// multiples of a power of two and stay below 2^53 of it, no sum rounds and
// the result is one exact integer sum. Elsewhere, inside one binade the
// representable values are the multiples of one unit in the last place, so
// each rounded addition of d moves x by the same whole number of units; at
// binade edges and where neither form holds it takes real steps.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace pachisim {

// An addend made ready for repeated addition: what the closed forms need to
// know about it is worked out once.
struct RepeatedAddend {
    RepeatedAddend() : RepeatedAddend(0.0) {}
    explicit RepeatedAddend(double d);

    double value;
    std::int64_t odd;        // value = odd * 2^exponent, for finite values
    int exponent;
    double exactBelow;       // below this magnitude x may be a multiple of value's lowest bit
    int binadeExponent;      // the biased exponent field
    std::uint64_t mantissa;  // with the hidden bit
    bool negative;
};

// x after n (1 or more) rounded additions of a nonzero addend.
double addRepeatedlyNonzero(double x, const RepeatedAddend& d, std::int64_t n);

// The exponent of the lowest set bit of the double with bits `xb`; far
// above every other for a zero, which is a multiple of everything.
inline int lowestBit(std::uint64_t xb) {
    const auto field = static_cast<int>(xb >> 52 & 0x7ff);
    const std::uint64_t mantissa = (xb & ((std::uint64_t{1} << 52) - 1)) | (field != 0 ? std::uint64_t{1} << 52 : 0);
    return mantissa == 0 ? 4096 : (field != 0 ? field - 1075 : -1074) + std::countr_zero(mantissa);
}

// 2^e for e of -1022 and up, at most 2^1023.
inline double powerOfTwoAtMost(int e) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(std::clamp(e + 1023, 1, 2046)) << 52);
}

// x + n * d, in `sum`, when no partial sum of n additions of d to x
// rounds: x and d are whole multiples of 2^g, the lower of their lowest
// set bits, x and the sum stay below 2^53 * 2^g, and n * d is exact, below
// 2^53 times d's lowest bit. False when that does not hold.
inline bool addedExactly(double x, const RepeatedAddend& d, std::int64_t n, double& sum) {
    const double total = static_cast<double>(n) * d.value;
    sum = x + total;
    const double bound = powerOfTwoAtMost(std::min(lowestBit(std::bit_cast<std::uint64_t>(x)), d.exponent) + 53);
    return std::fabs(x) < bound && std::fabs(sum) < bound && std::fabs(total) < d.exactBelow;
}

// x after n (0 or more) rounded additions of d, bit for bit as a loop of
// `x = x + d` would leave it. x - c is the same operation as x + (-c).
inline double addRepeatedly(double x, const RepeatedAddend& d, std::int64_t n) {
    if (n <= 0) return x;
    // Adding a zero twice is adding it once.
    if (d.value == 0) return x + d.value;
    double sum = 0;
    return addedExactly(x, d, n, sum) ? sum : addRepeatedlyNonzero(x, d, n);
}

inline double addRepeatedly(double x, double d, std::int64_t n) { return addRepeatedly(x, RepeatedAddend(d), n); }

// An addend with its step in the binades that x may be in: inside the
// binade of x with exponent field f, each rounded addition of the addend
// moves x by step[f - firstField] (the last entry for every binade above),
// a whole number of units in the last place, as long as the sums stay at
// least one unit inside the binade. An infinite step marks binades that
// hold only a few additions, which are done one by one: steps of half the
// binade or more (the first entry, also for every binade below) and ties
// in small binades, whose way depends on x. NaN marks the other ties, left
// to addRepeatedly. Only a normal addend has steps.
struct SteppedAddend {
    SteppedAddend() : SteppedAddend(0.0) {}
    explicit SteppedAddend(double d);

    static constexpr int kSteps = 64;
    static constexpr int kFewShift = 4;  // ties in binades of up to 2^4 additions take real ones
    RepeatedAddend addend;
    double value;  // the addend
    bool stepped;  // the addend is a normal number
    int firstField;  // the exponent field of x that step[0] stands for
    std::array<double, kSteps> step;
};

// x after n (0 or more) rounded additions of d, bit for bit as a loop of
// `x = x + d` would leave it, like addRepeatedly. Where the n sums stay
// inside the binade of x, the result is x + n * step, which is exact and
// is checked from the result alone: it lies in the same binade, at least
// one unit inside. Over a binade edge it takes the steps up to the edge,
// one real addition, and goes on from there; where the table has no step,
// addRepeatedly takes over. (An infinite step gives no x + n * step inside
// and no steps up to an edge: only the real addition.)
inline double addSteps(double x, const SteppedAddend& d, std::int64_t n) {
    constexpr std::uint64_t fraction = (std::uint64_t{1} << 52) - 1;
    if (!d.stepped) return addRepeatedly(x, d.addend, n);
    while (n > 0) {
        const auto xb = std::bit_cast<std::uint64_t>(x);
        const int entry = static_cast<int>(xb >> 52 & 0x7ff) - d.firstField;
        const double step = d.step[static_cast<std::size_t>(std::clamp(entry, 0, SteppedAddend::kSteps - 1))];
        const double y = x + static_cast<double>(n) * step;
        // Same sign and exponent, fraction field from 1 to 2^52 - 2. (An
        // infinite x, with its zero step, stays outside.)
        const std::uint64_t binade = xb & ~fraction;
        if (std::bit_cast<std::uint64_t>(y) - binade - 1 < fraction - 1) return y;
        // Or one exact sum, however many edges it passes.
        double sum = 0;
        if (addedExactly(x, d.addend, n, sum)) return sum;
        if (!(step < 0 || step > 0)) return addRepeatedly(x, d.addend, n);  // no step here, or x at an edge
        // The steps that end inside the binade: up to its last value but
        // one outward, or its first but one inward. The quotient of two
        // whole numbers of units below 2^52 rounds to no other integer.
        // (Fewer than n, or x + n * step would have been inside.)
        const bool outward = (xb >> 63) == (std::bit_cast<std::uint64_t>(step) >> 63);
        const double limit = std::bit_cast<double>(binade | (outward ? fraction - 1 : 1));
        const double inside = (limit - x) / step;
        if (inside >= 1 && inside < static_cast<double>(n)) {
            const auto steps = static_cast<std::int64_t>(inside);
            x += static_cast<double>(steps) * step;
            n -= steps;
        }
        const double next = x + d.addend.value;
        if (next == x) return x;  // fixed for good
        x = next;
        --n;
    }
    return x;
}

}  // namespace pachisim
