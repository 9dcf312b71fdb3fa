// Whole-block MT19937 generation and hit marking in WebAssembly SIMD128
// code: four words twisted, tempered and compared at a time, the same pass
// as the AVX2 code with vectors of half the width. Built only into modules
// compiled with -msimd128; the page picks such a module only where the
// browser validates SIMD code.

#include "fast_generator_simd128.hpp"

#if PACHISIM_WASM_SIMD128

#include <wasm_simd128.h>

#include <cstring>

namespace pachisim {
namespace {

constexpr int kSize = RandomSource::kStateSize;
constexpr int kMiddle = 397;
constexpr std::uint32_t kMatrix = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kTemperB = 0x9d2c5680u;
constexpr std::uint32_t kTemperC = 0xefc60000u;

inline v128_t load4(const std::uint32_t* p) { return wasm_v128_load(p); }
inline void store4(std::uint32_t* p, v128_t v) { wasm_v128_store(p, v); }
inline v128_t splat4(std::uint32_t value) { return wasm_u32x4_splat(value); }

// The twist of four words from their upper parts, their successors' lower
// parts and the words they are combined with.
inline v128_t twist4(v128_t upper, v128_t lower, v128_t far) {
    // The top bit of the word, the lower 31 bits of its successor.
    const v128_t y = wasm_v128_bitselect(upper, lower, splat4(kUpperMask));
    // All ones where y is odd: the matrix is applied exactly there.
    const v128_t odd = wasm_i32x4_shr(wasm_i32x4_shl(lower, 31), 31);
    return wasm_v128_xor(wasm_v128_xor(far, wasm_u32x4_shr(y, 1)), wasm_v128_and(odd, splat4(kMatrix)));
}

inline v128_t temper4(v128_t y) {
    y = wasm_v128_xor(y, wasm_u32x4_shr(y, 11));
    y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 7), splat4(kTemperB)));
    y = wasm_v128_xor(y, wasm_v128_and(wasm_i32x4_shl(y, 15), splat4(kTemperC)));
    return wasm_v128_xor(y, wasm_u32x4_shr(y, 18));
}

// The hit marks of a block, gathered four bits at a time.
struct Marks {
    std::array<std::array<std::uint64_t, HitMask::kWords>, kHitOdds> bits{};
    std::array<v128_t, kHitOdds> below;
};

// Tempers and marks the four words of `y`, which start at word k.
inline void mark4(v128_t y, int k, BlockOutputs& block, Marks& marks) {
    const v128_t tempered = temper4(y);
    store4(block.outputs.data() + k, tempered);
    for (std::size_t i = 0; i < kHitOdds; ++i) {
        const auto hits = static_cast<std::uint64_t>(wasm_i32x4_bitmask(wasm_u32x4_lt(tempered, marks.below[i])));
        marks.bits[i][static_cast<std::size_t>(k >> 6)] |= hits << (k & 63);
    }
}

Marks marksFor(const HitBounds& bounds) {
    Marks marks;
    for (std::size_t i = 0; i < kHitOdds; ++i) marks.below[i] = splat4(bounds.below[i]);
    return marks;
}

void storeMarks(const Marks& marks, BlockOutputs& block) {
    for (std::size_t i = 0; i < kHitOdds; ++i) {
        block.hits[i].bits = marks.bits[i];
        finishMask(block.hits[i]);
    }
}

// Twists, tempers and marks words k to k+3 with the words at `far`.
inline void step4(std::uint32_t* w, int k, int far, BlockOutputs& block, Marks& marks) {
    const v128_t y = twist4(load4(w + k), load4(w + k + 1), load4(w + far));
    store4(w + k, y);
    mark4(y, k, block, marks);
}

}  // namespace

void temperBlockSimd128(const std::uint32_t* words, BlockOutputs& block, const HitBounds& bounds) {
    Marks marks = marksFor(bounds);
    for (int k = 0; k < kSize; k += 4) mark4(load4(words + k), k, block, marks);
    storeMarks(marks, block);
}

// Each vector reads its four successors before it overwrites them. Words
// 0 to 227 read the words 397 ahead, which for words 224 to 227 are the old
// words 621 to 623 and the spare word 624, a copy of the renewed word 0;
// words 228 on read renewed words 227 behind, and words 620 to 623 take the
// successor of word 623 from the spare word 624.
void generateBlockSimd128(std::uint32_t* w, BlockOutputs& block, const HitBounds& bounds) {
    constexpr int kFarAhead = (kSize - kMiddle + 4) / 4 * 4;  // 228
    static_assert(kSize % 4 == 0 && kFarAhead + kMiddle <= kSize + GeneratorWords::kSpare && kFarAhead + kMiddle >= kSize,
                  "the vectors ahead end within the spare words, those behind start at word 0");
    Marks marks = marksFor(bounds);
    step4(w, 0, kMiddle, block, marks);
    store4(w + kSize, load4(w));  // the spare words
    for (int k = 4; k < kFarAhead; k += 4) step4(w, k, k + kMiddle, block, marks);
    for (int k = kFarAhead; k < kSize; k += 4) step4(w, k, k + kMiddle - kSize, block, marks);
    storeMarks(marks, block);
}

}  // namespace pachisim

#endif  // PACHISIM_WASM_SIMD128
