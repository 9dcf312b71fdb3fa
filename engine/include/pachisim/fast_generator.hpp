// Whole-block MT19937 for the fast run: the twist of all 624 state words at
// once, the block's tempered outputs, and bit masks of the outputs that are
// jackpot hits at each odds. AVX2 or AVX-512 code is chosen at run time where the processor has
// it, SIMD128 code in WebAssembly modules built with it; every level gives
// exactly the words, outputs and masks of the scalar code.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "pachisim/random_source.hpp"

namespace pachisim {

enum class SimdLevel : std::uint8_t { Scalar, Avx2, Avx512, Simd128 };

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

// Which outputs of one block are hits at one odds. Bit i of the 640-bit
// mask stands for output i; bits 624 to 639 are always set, so that a scan
// for the next hit stops at the end of the block.
struct HitMask {
    static constexpr int kWords = 10;
    std::array<std::uint64_t, kWords> bits{};
    // The first marked output in the words after word w (624 after the last).
    std::array<std::int16_t, kWords> markedAfter{};
};

// Sets the block-end bits of a mask whose first 624 bits are marked, and
// its markedAfter table.
void finishMask(HitMask& mask);

// One block as the fast run reads it: the tempered outputs, and which of
// them are hits at the two odds of the machine played (its Normal and its
// ProbabilityChange odds; ミラクシオ's by default). The bounds are set
// before the first block and stay for the run.
struct BlockOutputs {
    std::array<std::uint32_t, RandomSource::kStateSize> outputs{};
    HitMask normal;             // output < normalBound
    HitMask probabilityChange;  // output < changeBound
    std::uint32_t normalBound = normalHitBound;
    std::uint32_t changeBound = probabilityChangeHitBound;
};

// Regenerates all 624 words in place, as twistState does, and tempers and
// marks the outputs of the new block.
void generateBlock(std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block, SimdLevel level);

// Tempers and marks the outputs of the current block, which stays as it is.
void temperBlock(const std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block,
                 SimdLevel level);

// The index of the first marked output at or after `from` (0-623), or 624
// when the rest of the block has no hit. Free of branches, since where the
// next hit lies is a matter of chance.
inline int nextMarked(const HitMask& mask, int from) {
    const int word = from >> 6;
    const std::uint64_t here = mask.bits[static_cast<std::size_t>(word)] & (~std::uint64_t{0} << (from & 63));
    const int inWord = word * 64 + std::countr_zero(here);
    // Chosen with masks, not with a branch or a conditional move that the
    // compiler might turn into one; both loads depend on `from` alone.
    const int later = 0 - static_cast<int>(here == 0);
    return (inWord & ~later) | (mask.markedAfter[static_cast<std::size_t>(word)] & later);
}

}  // namespace pachisim
