// A run of the same rounded addition, x + d + d + ... (n times, every sum
// rounded to double), in closed form. Where all partial sums are whole
// multiples of a power of two and stay below 2^53 of it, no sum rounds and
// the result is one exact integer sum. Elsewhere, inside one binade the
// representable values are the multiples of one unit in the last place, so
// each rounded addition of d moves x by the same whole number of units; at
// binade edges and where neither form holds it takes real steps.
#pragma once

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

// x after n (0 or more) rounded additions of d, bit for bit as a loop of
// `x = x + d` would leave it. x - c is the same operation as x + (-c).
inline double addRepeatedly(double x, const RepeatedAddend& d, std::int64_t n) {
    if (n <= 0) return x;
    // Adding a zero twice is adding it once.
    return d.value == 0 ? x + d.value : addRepeatedlyNonzero(x, d, n);
}

inline double addRepeatedly(double x, double d, std::int64_t n) { return addRepeatedly(x, RepeatedAddend(d), n); }

}  // namespace pachisim
