// Repeated rounded addition in closed form: exact integer sums where no
// partial sum rounds, steps of whole units inside a binade elsewhere, and
// real additions where neither holds.

#include "pachisim/repeated_sum.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace pachisim {
namespace {

constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;  // mantissas of a binade: [2^52, 2^53)
constexpr std::uint64_t kTop = 2 * kHidden - 2;             // highest mantissa to step to
constexpr std::uint64_t kBottom = kHidden + 1;              // lowest mantissa to step to
constexpr std::int64_t kExactLimit = std::int64_t{1} << 53;
constexpr int kExponentMax = 0x7ff;

int exponentField(std::uint64_t bits) { return static_cast<int>((bits >> 52) & kExponentMax); }

// A finite double as odd * 2^exponent (odd 0 for a zero).
struct Dyadic {
    std::int64_t odd;
    int exponent;
};

Dyadic dyadic(double v) {
    const auto b = std::bit_cast<std::uint64_t>(v);
    const int e = exponentField(b);
    const std::uint64_t m = e != 0 ? (b & kFraction) | kHidden : b & kFraction;
    if (m == 0) return Dyadic{0, 0};
    const int zeros = std::countr_zero(m);
    const auto odd = static_cast<std::int64_t>(m >> zeros);
    return Dyadic{(b >> 63) != 0 ? -odd : odd, (e != 0 ? e - 1075 : -1074) + zeros};
}

// 2^g as a double, for g from -1074 to 1023.
double powerOfTwo(int g) {
    return g >= -1022 ? std::bit_cast<double>(static_cast<std::uint64_t>(g + 1023) << 52)
                      : std::bit_cast<double>(std::uint64_t{1} << (g + 1074));
}

// `whole` * 2^shift, when that is below 2^53 in magnitude; |whole| < 2^53.
bool scaleExactly(std::int64_t whole, int shift, std::int64_t& scaled) {
    if (whole == 0) {
        scaled = 0;
        return true;
    }
    const auto magnitude = static_cast<std::uint64_t>(whole < 0 ? -whole : whole);
    if (shift < 0 || std::bit_width(magnitude) + shift > 53) return false;
    scaled = whole * (std::int64_t{1} << shift);
    return true;
}

// The sum when x and d are whole multiples of 2^g and every partial sum
// stays below 2^53 * 2^g: then no partial sum rounds.
bool exactRepeatedSum(double x, const RepeatedAddend& d, std::int64_t n, double& sum) {
    const Dyadic start = dyadic(x);
    const int g = start.odd == 0 ? d.exponent : std::min(start.exponent, d.exponent);
    std::int64_t first = 0;
    std::int64_t each = 0;
    if (!scaleExactly(start.odd, start.exponent - g, first) || !scaleExactly(d.odd, d.exponent - g, each)) {
        return false;
    }
    std::int64_t total = 0;
    std::int64_t last = 0;
    if (__builtin_mul_overflow(n, each, &total) || __builtin_add_overflow(first, total, &last)) return false;
    // The partial sums lie between first and last.
    if (last <= -kExactLimit || last >= kExactLimit) return false;
    sum = static_cast<double>(last) * powerOfTwo(g);
    return true;
}

// Steps of whole units within x's binade: returns the number of additions
// done (0 when none can be), and sets `atEdge` when the rest start at the
// binade's edge.
std::int64_t binadeSteps(double& x, const RepeatedAddend& d, std::int64_t n, bool& atEdge) {
    const auto xb = std::bit_cast<std::uint64_t>(x);
    const int ex = exponentField(xb);
    // d is mantissa / 2^shift units of x's binade; with shift >= 1 a step
    // is less than half the binade, with shift > 53 it is below half a unit.
    const int shift = ex - d.binadeExponent;
    if (d.binadeExponent == 0 || d.binadeExponent == kExponentMax || ex == 0 || ex == kExponentMax || shift < 1 ||
        shift > 53) {
        return 0;
    }
    const std::uint64_t whole = d.mantissa >> shift;
    const std::uint64_t rest = d.mantissa & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t mx = (xb & kFraction) | kHidden;
    // Round to nearest; a tie goes to the even mantissa, and from an even
    // mantissa that is the same even step every time.
    // (Computed without branches: which case holds is a matter of the data.)
    const std::uint64_t tie = rest == half;
    const std::uint64_t units = whole + static_cast<std::uint64_t>(rest > half) + (tie & whole & 1);
    if (units == 0 || (tie & mx & 1) != 0) return 0;
    atEdge = true;
    // Every exact sum stays at least one unit inside the binade, so that it
    // rounds on this binade's grid and stays in it.
    const std::uint64_t outward = 0 - static_cast<std::uint64_t>(((xb >> 63) != 0) == d.negative);
    const std::uint64_t up = mx < kTop ? kTop - mx : 0;
    const std::uint64_t down = mx > kBottom ? mx - kBottom : 0;
    const std::uint64_t room = (up & outward) | (down & ~outward);
    if (room < units) return 0;
    const auto steps = static_cast<std::uint64_t>(n);
    std::uint64_t total = 0;
    std::uint64_t k = steps;
    if (__builtin_mul_overflow(steps, units, &total) || total > room) {
        // Both are below 2^53, so the rounded quotient is the whole
        // quotient or one more.
        k = static_cast<std::uint64_t>(static_cast<double>(room) / static_cast<double>(units));
        if (k * units > room) --k;
    }
    const std::uint64_t moved = mx + (((k * units) ^ ~outward) - ~outward);  // plus or minus k * units
    x = std::bit_cast<double>((xb & ~kFraction) | (moved & kFraction));
    return static_cast<std::int64_t>(k);
}

}  // namespace

RepeatedAddend::RepeatedAddend(double d) : value(d), odd(0), exponent(0), exactBelow(0) {
    const auto b = std::bit_cast<std::uint64_t>(d);
    binadeExponent = exponentField(b);
    mantissa = (b & kFraction) | kHidden;
    negative = (b >> 63) != 0;
    if (binadeExponent != kExponentMax) {
        const Dyadic parts = dyadic(d);
        odd = parts.odd;
        exponent = parts.exponent;
        exactBelow = exponent + 53 > 1023 ? HUGE_VAL : powerOfTwo(exponent + 53);
    }
}

double addRepeatedlyNonzero(double x, const RepeatedAddend& d, std::int64_t n) {
    while (n > 0) {
        double sum = 0;
        if (std::fabs(x) < d.exactBelow && exactRepeatedSum(x, d, n, sum)) return sum;
        const int ex = exponentField(std::bit_cast<std::uint64_t>(x));
        bool atEdge = false;
        n -= binadeSteps(x, d, n, atEdge);
        // Real steps: over a binade edge, which takes no more than a few,
        // or one step onto an even mantissa or where no closed form holds.
        while (n > 0) {
            const double y = x + d.value;
            if (std::bit_cast<std::uint64_t>(y) == std::bit_cast<std::uint64_t>(x)) return x;  // fixed for good
            x = y;
            --n;
            if (!atEdge || exponentField(std::bit_cast<std::uint64_t>(x)) != ex) break;
        }
    }
    return x;
}

SteppedAddend::SteppedAddend(double d) : addend(d), value(d), stepped(false), firstField(0), step() {
    step.fill(std::numeric_limits<double>::quiet_NaN());
    if (addend.binadeExponent == 0 || addend.binadeExponent == kExponentMax) return;
    stepped = true;
    firstField = addend.binadeExponent;
    const double few = addend.negative ? -HUGE_VAL : HUGE_VAL;
    step[0] = few;
    // step[shift]: x's unit is 2^shift times the addend's, so the addend is
    // mantissa / 2^shift units of x, rounded to the nearest whole number;
    // from shift 54 on that is 0. Fields from 0x7ff on (an infinite x) get
    // 0 as well.
    for (int shift = 1; shift < kSteps; ++shift) {
        auto& entry = step[static_cast<std::size_t>(shift)];
        if (firstField + shift >= kExponentMax) {
            entry = 0;
            continue;
        }
        std::uint64_t units = 0;
        if (shift <= 53) {
            const std::uint64_t rest = addend.mantissa & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            if (rest == half) {
                // A tie, which goes one way or the other with x. In a binade
                // of fewer than 2^kFewShift additions real ones are quicker.
                if (shift <= kFewShift) entry = few;
                continue;
            }
            units = (addend.mantissa >> shift) + static_cast<std::uint64_t>(rest > half);
        }
        // One unit of x is 2^(field - 1075) for x's exponent field.
        const double magnitude = std::ldexp(static_cast<double>(units), firstField + shift - 1075);
        entry = addend.negative ? -magnitude : magnitude;
    }
}

}  // namespace pachisim
