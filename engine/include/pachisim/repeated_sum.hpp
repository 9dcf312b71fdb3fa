// A run of the same rounded addition, x + d + d + ... with every sum rounded
// to double, in closed form. Inside one binade the representable values are
// the multiples of one unit in the last place, so each rounded addition of d
// moves x by the same whole number of units; at binade edges, at and near
// zero, for subnormals and infinities it takes real steps instead.
#pragma once

#include <bit>
#include <cstdint>

namespace pachisim {

// x after n (0 or more) rounded additions of d, bit for bit as a loop of
// `x = x + d` would leave it. x - c is the same operation as x + (-c).
inline double addRepeatedly(double x, double d, std::int64_t n) {
    constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
    constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;  // mantissas of a binade: [2^52, 2^53)
    constexpr int kExponentMax = 0x7ff;
    const auto db = std::bit_cast<std::uint64_t>(d);
    const int ed = static_cast<int>((db >> 52) & kExponentMax);
    const std::uint64_t md = (db & kFraction) | kHidden;
    const bool dNormal = ed != 0 && ed != kExponentMax;
    while (n > 0) {
        const auto xb = std::bit_cast<std::uint64_t>(x);
        const int ex = static_cast<int>((xb >> 52) & kExponentMax);
        // d is md / 2^shift units of x's binade; with shift >= 1 a step is
        // less than half the binade, with shift > 53 it is below half a unit.
        const int shift = ex - ed;
        if (dNormal && ex != 0 && ex != kExponentMax && shift >= 1 && shift <= 53) {
            const std::uint64_t whole = md >> shift;
            const std::uint64_t rest = md & ((std::uint64_t{1} << shift) - 1);
            const std::uint64_t half = std::uint64_t{1} << (shift - 1);
            const std::uint64_t mx = (xb & kFraction) | kHidden;
            // Round to nearest; a tie goes to the even mantissa, and from an
            // even mantissa that is the same even step every time.
            const bool tie = rest == half;
            const std::uint64_t step = tie ? whole + (whole & 1) : whole + (rest > half ? 1 : 0);
            if (step != 0 && !(tie && (mx & 1) != 0)) {
                // Keep every exact sum at least one unit inside the binade, so
                // that it rounds on this binade's grid and stays in it.
                const bool outward = (xb >> 63) == (db >> 63);
                constexpr std::uint64_t kTop = 2 * kHidden - 2;     // highest mantissa to step to
                constexpr std::uint64_t kBottom = kHidden + 1;      // lowest mantissa to step to
                const std::uint64_t room = outward ? (mx < kTop ? kTop - mx : 0) : (mx > kBottom ? mx - kBottom : 0);
                const auto steps = static_cast<std::uint64_t>(n);
                std::uint64_t total = 0;
                const std::uint64_t k =
                    (!__builtin_mul_overflow(steps, step, &total) && total <= room) ? steps : room / step;
                if (k != 0) {
                    const std::uint64_t moved = outward ? mx + k * step : mx - k * step;
                    x = std::bit_cast<double>((xb & ~kFraction) | (moved & kFraction));
                    n -= static_cast<std::int64_t>(k);
                    continue;
                }
            }
        }
        const double y = x + d;
        if (std::bit_cast<std::uint64_t>(y) == xb) return x;  // a fixed point stays fixed
        x = y;
        --n;
    }
    return x;
}

}  // namespace pachisim
