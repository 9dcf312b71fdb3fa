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

// Words 0-226 read old words 397 ahead, words 228 on read renewed words
// 227 behind; the vector of words 224-227 reads both, and the vector of
// words 620-623 wraps around to the renewed word 0.
constexpr int kMixedStart = (kSize - kMiddle) / 4 * 4;  // 224
static_assert(kMixedStart + 4 > kSize - kMiddle && kSize % 4 == 0, "one mixed vector");

inline v128_t load4(const std::uint32_t* p) { return wasm_v128_load(p); }
inline void store4(std::uint32_t* p, v128_t v) { wasm_v128_store(p, v); }
inline v128_t splat4(std::uint32_t value) { return wasm_u32x4_splat(value); }

// The twist of four words from their upper parts, their successors' lower
// parts and the words they are combined with.
inline v128_t twist4(v128_t upper, v128_t lower, v128_t far) {
    // The top bit of the word, the lower 31 bits of its successor.
    const v128_t y = wasm_v128_bitselect(upper, lower, splat4(kUpperMask));
    // All ones where y is odd: the matrix is applied exactly there.
    const v128_t odd = wasm_i32x4_shr(wasm_i32x4_shl(y, 31), 31);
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
    std::uint64_t normal[HitMask::kWords] = {};
    std::uint64_t change[HitMask::kWords] = {};
};

// Tempers and marks the four words of `y`, which start at word k.
inline void mark4(v128_t y, int k, BlockOutputs& block, Marks& marks) {
    const v128_t tempered = temper4(y);
    store4(block.outputs.data() + k, tempered);
    const std::uint64_t normal = wasm_i32x4_bitmask(wasm_u32x4_lt(tempered, splat4(block.normalBound)));
    const std::uint64_t change = wasm_i32x4_bitmask(wasm_u32x4_lt(tempered, splat4(block.changeBound)));
    marks.normal[k >> 6] |= normal << (k & 63);
    marks.change[k >> 6] |= change << (k & 63);
}

void storeMarks(const Marks& marks, BlockOutputs& block) {
    std::memcpy(block.normal.bits.data(), marks.normal, sizeof marks.normal);
    std::memcpy(block.probabilityChange.bits.data(), marks.change, sizeof marks.change);
    finishMask(block.normal);
    finishMask(block.probabilityChange);
}

}  // namespace

void temperBlockSimd128(const std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block) {
    Marks marks;
    for (int k = 0; k < kSize; k += 4) mark4(load4(words.data() + k), k, block, marks);
    storeMarks(marks, block);
}

void generateBlockSimd128(std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block) {
    Marks marks;
    std::uint32_t* w = words.data();
    // Each vector reads its four successors before it overwrites them.
    for (int k = 0; k < kMixedStart; k += 4) {
        const v128_t y = twist4(load4(w + k), load4(w + k + 1), load4(w + k + kMiddle));
        store4(w + k, y);
        mark4(y, k, block, marks);
    }
    {
        // Words 224-226 read old words 621-623, word 227 the renewed word 0.
        const int k = kMixedStart;
        const v128_t far = wasm_i32x4_shuffle(load4(w + kSize - 4), load4(w), 1, 2, 3, 4);
        const v128_t y = twist4(load4(w + k), load4(w + k + 1), far);
        store4(w + k, y);
        mark4(y, k, block, marks);
    }
    for (int k = kMixedStart + 4; k < kSize - 4; k += 4) {
        const v128_t y = twist4(load4(w + k), load4(w + k + 1), load4(w + k + kMiddle - kSize));
        store4(w + k, y);
        mark4(y, k, block, marks);
    }
    {
        // Word 623 takes its low bits from the renewed word 0.
        const int k = kSize - 4;
        const v128_t upper = load4(w + k);
        const v128_t lower = wasm_i32x4_shuffle(upper, splat4(w[0]), 1, 2, 3, 4);
        const v128_t y = twist4(upper, lower, load4(w + k + kMiddle - kSize));
        store4(w + k, y);
        mark4(y, k, block, marks);
    }
    storeMarks(marks, block);
}

}  // namespace pachisim

#endif  // PACHISIM_WASM_SIMD128
