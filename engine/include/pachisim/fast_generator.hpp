// Whole-block MT19937 for the fast run: the twist of all 624 state words at
// once, and per block a bit mask of the outputs that are jackpot hits at each
// odds. AVX2 or AVX-512 code is chosen at run time where the processor has
// it; every level gives exactly the words and masks of the scalar code.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "pachisim/random_source.hpp"

namespace pachisim {

enum class SimdLevel : std::uint8_t { Scalar, Avx2, Avx512 };

// True when this processor and its operating system can run `level`.
bool simdLevelSupported(SimdLevel level);

// The fastest supported level for block generation.
SimdLevel bestSimdLevel();

// Lottery limits (odds times 100) of the two odds the machine draws with.
inline constexpr std::uint32_t normalLotteryLimit = 12850;            // odds 128.5
inline constexpr std::uint32_t probabilityChangeLotteryLimit = 1285;  // odds 12.85

// The lottery number (1 to `limit`) of output k; equal to drawLotteryNumber
// with odds limit / 100 for both limits above.
constexpr std::int32_t lotteryNumberOfOutput(std::uint32_t k, std::uint32_t limit) {
    return static_cast<std::int32_t>(((std::uint64_t{k} * limit) >> 32) + 1);
}

// The number of outputs whose lottery number is `number` or less: an output
// k gives a number of at most `number` exactly when k < this bound.
constexpr std::uint32_t lotteryOutputBound(std::int32_t number, std::uint32_t limit) {
    return static_cast<std::uint32_t>(((static_cast<std::uint64_t>(number) << 32) + limit - 1) / limit);
}

// Outputs below these bounds are hits (lottery number 1 to 100).
inline constexpr std::uint32_t normalHitBound = lotteryOutputBound(100, normalLotteryLimit);
inline constexpr std::uint32_t probabilityChangeHitBound =
    lotteryOutputBound(100, probabilityChangeLotteryLimit);

// Which outputs of one block are hits. Bit i of the 640-bit mask stands for
// output i; bits 624 to 639 are always set, so that a scan for the next hit
// stops at the end of the block.
struct HitMasks {
    static constexpr int kWords = 10;
    std::array<std::uint64_t, kWords> normal{};             // output < normalHitBound
    std::array<std::uint64_t, kWords> probabilityChange{};  // output < probabilityChangeHitBound
};

// Regenerates all 624 words in place, as twistState does.
void twistBlock(std::array<std::uint32_t, RandomSource::kStateSize>& words, SimdLevel level);

// Tempers every word of the block and marks the hits at both odds.
void markHits(const std::array<std::uint32_t, RandomSource::kStateSize>& words, HitMasks& masks,
              SimdLevel level);

// The index of the first set bit at or after `from` (0-623) in `mask`; 624
// when the block has no hit there.
inline int nextMarked(const std::array<std::uint64_t, HitMasks::kWords>& mask, int from) {
    std::size_t word = static_cast<std::size_t>(from >> 6);
    std::uint64_t bits = mask[word] & (~std::uint64_t{0} << (from & 63));
    while (bits == 0) bits = mask[++word];
    return static_cast<int>(word * 64) + std::countr_zero(bits);
}

}  // namespace pachisim
