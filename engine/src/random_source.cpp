// MT19937 as in the authors' mt19937ar reference, plus the unit value and
// the lottery-number formula.

#include "pachisim/random_source.hpp"

#include <cmath>

namespace pachisim {
namespace {

// Generates 32-bit words from an array of state words and turns them into unit values and lottery
// numbers. Each draw takes one word through nextOutput, which rebuilds the whole state in place
// once its words are used up, so results depend on the order of calls.
constexpr int kMiddle = RandomSource::kMiddle;
constexpr std::uint32_t kMatrix = RandomSource::kMatrix;
constexpr std::uint32_t kUpperMask = RandomSource::kUpperMask;
constexpr std::uint32_t kLowerMask = RandomSource::kLowerMask;
constexpr double kTwoToMinus32 = 1.0 / 4294967296.0;

constexpr std::uint32_t twistWord(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

}  // namespace

void twistState(std::array<std::uint32_t, RandomSource::kStateSize>& w) {
    constexpr int n = RandomSource::kStateSize;
    int k = 0;
    for (; k < n - kMiddle; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle]);
    // The third index has wrapped round, so this loop reads words already replaced; the recurrence
    // needs those new values, which is why the update runs in place and in ascending order.
    for (; k < n - 1; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle - n]);
    w[n - 1] = twistWord(w[n - 1], w[0], w[kMiddle - 1]);
}

void RandomSource::seed(std::uint32_t value) {
    words[0] = value;
    for (int i = 1; i < kStateSize; ++i) {
        const std::uint32_t prev = words[i - 1];
        words[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<std::uint32_t>(i);
    }
    position = kStateSize;
}

std::uint32_t RandomSource::nextOutput() {
    if (position >= kStateSize) {
        // Seeding leaves position at kStateSize, so the twist below is due either way.
        if (position == kUnseeded) seed(kDefaultSeed);
        twistState(words);
        position = 0;
    }
    return temper(words[position++]);
}

double RandomSource::nextUnit() {
    // The unsigned output converts to double exactly; the product is exact.
    return static_cast<double>(nextOutput()) * kTwoToMinus32;
}

std::int32_t RandomSource::drawLotteryNumber(double odds) { return drawLotteryNumber(odds, 100.0); }

// For odds 319.5 and scale 100, a unit value of 0.5 gives 15975 and so number 15976; as the unit
// value stays below 1, results run from 1 to 31950.
std::int32_t RandomSource::drawLotteryNumber(double odds, double scale) {
    const double u = nextUnit();
    const double x = (u * odds) * scale;
    const double n = std::floor(x) + 1.0;
    return static_cast<std::int32_t>(n);
}

}  // namespace pachisim
