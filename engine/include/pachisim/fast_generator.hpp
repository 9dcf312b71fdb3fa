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

// True on an x86 processor with BMI1, BMI2 and LZCNT (the fast run's day
// loop has code for them).
bool bitInstructionsSupported();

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

// The odds a block is marked for, by index into HitBounds and BlockOutputs::hits.
inline constexpr int kHitOdds = 2;
inline constexpr int kNormalOdds = 0;             // odds 128.5: Normal and TimeShortening
inline constexpr int kProbabilityChangeOdds = 1;  // odds 12.85: ProbabilityChange

// What marks a block: an output below below[i] is a hit at odds i. The
// generator takes the bounds as values, so they may come from anywhere.
struct HitBounds {
    std::array<std::uint32_t, kHitOdds> below{};
};

// The bounds of this machine's two odds.
inline constexpr HitBounds machineHitBounds{{normalHitBound, probabilityChangeHitBound}};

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

// The generator's state: the 624 words of MT19937 and eight spare words
// after them, which the generator overwrites with the renewed first eight
// words, so that the vectors that wrap around read them with one plain
// load. Only the first 624 words are the state.
struct GeneratorWords {
    static constexpr int kSpare = 8;
    alignas(32) std::array<std::uint32_t, RandomSource::kStateSize + kSpare> words{};

    void load(const std::array<std::uint32_t, RandomSource::kStateSize>& state) {
        std::copy(state.begin(), state.end(), words.begin());
    }
    void store(std::array<std::uint32_t, RandomSource::kStateSize>& state) const {
        std::copy(words.begin(), words.begin() + RandomSource::kStateSize, state.begin());
    }
};

// One block as the fast run reads it: the tempered outputs, and which of
// them are hits at each odds.
struct BlockOutputs {
    std::array<std::uint32_t, RandomSource::kStateSize> outputs{};
    std::array<HitMask, kHitOdds> hits;  // output < below[i] of the bounds it was marked with
};

// Regenerates the 624 words in place, as twistState does, and tempers and
// marks the outputs of the new block.
void generateBlock(GeneratorWords& state, BlockOutputs& block, const HitBounds& bounds, SimdLevel level);

// finishMask for each of the block's masks.
void finishBlock(BlockOutputs& block);

// Tempers and marks the outputs of the current block, which stays as it is.
void temperBlock(const GeneratorWords& state, BlockOutputs& block, const HitBounds& bounds, SimdLevel level);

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
