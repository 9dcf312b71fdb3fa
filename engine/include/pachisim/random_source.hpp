// The one source of chance: 32-bit MT19937 exactly as its authors published
// it (mt19937ar), with the unit value of genrand_real2 and the lottery-number
// formula of the machine. Never-seeded sources fall back to the seed 5489.
#pragma once

#include <array>
#include <cstdint>

namespace pachisim {

struct RandomSource {
    static constexpr int kStateSize = 624;
    static constexpr int kUnseeded = 625;
    // The published constants, shared by the reference and the block generator.
    static constexpr int kMiddle = 397;                       // offset of the far word in the twist
    static constexpr std::uint32_t kMatrix = 0x9908b0dfu;     // the twist's matrix A
    static constexpr std::uint32_t kUpperMask = 0x80000000u;  // the word's upper bit
    static constexpr std::uint32_t kLowerMask = 0x7fffffffu;  // the next word's lower 31 bits
    static constexpr std::uint32_t kTemperB = 0x9d2c5680u;    // tempering masks
    static constexpr std::uint32_t kTemperC = 0xefc60000u;
    static constexpr std::uint32_t kDefaultSeed = 5489u;      // what a never-seeded source uses

    std::array<std::uint32_t, kStateSize> words{};
    // 0-623: next word to temper; 624: regenerate first; 625: never seeded.
    int position = kUnseeded;

    // Replaces the whole state from `value` (init_genrand); position 624.
    void seed(std::uint32_t value);
    // The next tempered 32-bit output (genrand_int32).
    std::uint32_t nextOutput();
    // The next output times 2^-32, in [0, 1) (genrand_real2).
    double nextUnit();
    // floor(u * odds * 100) + 1 for the next unit value u; one output.
    std::int32_t drawLotteryNumber(double odds);
    // floor((u * odds) * scale) + 1 for the next unit value u; one output.
    std::int32_t drawLotteryNumber(double odds, double scale);
};

// Regenerates all 624 words in place (the published twist).
void twistState(std::array<std::uint32_t, RandomSource::kStateSize>& words);

// The published tempering of one state word.
constexpr std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & RandomSource::kTemperB;
    y ^= (y << 15) & RandomSource::kTemperC;
    y ^= y >> 18;
    return y;
}

}  // namespace pachisim
