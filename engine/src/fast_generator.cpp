// Whole-block MT19937 generation and hit marking, in scalar code and in AVX2
// and AVX-512 code compiled through GCC target attributes, so that a portable
// build still uses the vector units when the processor has them; the level
// is chosen at run time. The vector code twists, tempers and compares a
// vector of words in one pass.

#include "pachisim/fast_generator.hpp"

#include "fast_generator_simd128.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PACHISIM_X86_DISPATCH 1
#include <immintrin.h>
#else
#define PACHISIM_X86_DISPATCH 0
#endif

namespace pachisim {
namespace {

using Words = std::array<std::uint32_t, RandomSource::kStateSize>;

constexpr int kSize = RandomSource::kStateSize;
constexpr int kMiddle = RandomSource::kMiddle;
constexpr std::uint32_t kMatrix = RandomSource::kMatrix;
constexpr std::uint32_t kUpperMask = RandomSource::kUpperMask;
constexpr std::uint32_t kLowerMask = RandomSource::kLowerMask;
// The scalar code tempers with temper(); only the x86 vector code uses these.
[[maybe_unused]] constexpr std::uint32_t kTemperB = RandomSource::kTemperB;
[[maybe_unused]] constexpr std::uint32_t kTemperC = RandomSource::kTemperC;

// One word of the published twist, without a branch on the low bit.
constexpr std::uint32_t twistWord(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((0u - (y & 1u)) & kMatrix);
}

// Twists words [from, to) in place; `to` is at most 623.
void twistRange(Words& words, int from, int to) {
    std::uint32_t* w = words.data();
    for (int k = from; k < to; ++k) {
        const int far = k < kSize - kMiddle ? k + kMiddle : k + kMiddle - kSize;
        w[k] = twistWord(w[k], w[k + 1], w[far]);
    }
}

// The last word wraps around to the renewed first one.
void twistLast(Words& words) { words[kSize - 1] = twistWord(words[kSize - 1], words[0], words[kMiddle - 1]); }

void temperBlockScalar(const Words& words, BlockOutputs& block) {
    // The bits gather in registers, one 64-bit word of each mask at a time.
    for (int w = 0; w < HitMask::kWords; ++w) {
        // Each output enters at the top and moves down one place per output.
        const int count = std::min(64, kSize - 64 * w);
        std::uint64_t normal = 0;
        std::uint64_t change = 0;
        for (int b = 0; b < count; ++b) {
            const auto at = static_cast<std::size_t>(64 * w + b);
            const std::uint32_t k = temper(words[at]);
            block.outputs[at] = k;
            normal = (normal >> 1) | (std::uint64_t{k < block.normalBound} << 63);
            change = (change >> 1) | (std::uint64_t{k < block.changeBound} << 63);
        }
        block.normal.bits[static_cast<std::size_t>(w)] = normal >> (64 - count);
        block.probabilityChange.bits[static_cast<std::size_t>(w)] = change >> (64 - count);
    }
    finishMask(block.normal);
    finishMask(block.probabilityChange);
}

void generateBlockScalar(Words& words, BlockOutputs& block) {
    twistRange(words, 0, kSize - 1);
    twistLast(words);
    temperBlockScalar(words, block);
}

#if PACHISIM_X86_DISPATCH

// Helpers are forced inline so that no vector value ever crosses a call,
// which keeps the code clear of stack-alignment trouble on 64-bit Windows.
#define PACHISIM_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define PACHISIM_AVX512 __attribute__((target("avx512f"), always_inline)) inline

// The vector twist: the first 224 words read old words 397 ahead, words
// 240 (or 232) on read renewed words 227 behind. One vector in between mixes
// both, and the last vector wraps around to the renewed first word; those
// two are put together from the words they need, so every vector of words
// and marks starts at a multiple of its width.
constexpr int kFirstPartEnd = (kSize - kMiddle) / 16 * 16;  // 224
static_assert(kFirstPartEnd % 8 == 0 && kFirstPartEnd + 8 >= kSize - kMiddle, "one mixed vector");

PACHISIM_AVX2 __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PACHISIM_AVX2 __m256i splat8(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }

// The twist of eight words from their upper parts, their successors'
// lower parts and the words they are combined with.
PACHISIM_AVX2 __m256i twist8(__m256i upper, __m256i lower, __m256i far) {
    const __m256i y = _mm256_or_si256(_mm256_and_si256(upper, splat8(kUpperMask)),
                                      _mm256_and_si256(lower, splat8(kLowerMask)));
    // All ones where y is odd: the matrix is applied exactly there. An and
    // with a compare keeps the vector shift unit, which the twist and the
    // tempering load already, free of two more shifts.
    const __m256i one = splat8(1);
    const __m256i odd = _mm256_cmpeq_epi32(_mm256_and_si256(y, one), one);
    return _mm256_xor_si256(_mm256_xor_si256(far, _mm256_srli_epi32(y, 1)),
                            _mm256_and_si256(odd, splat8(kMatrix)));
}

PACHISIM_AVX2 __m256i temper8(__m256i y) {
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), splat8(kTemperB)));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), splat8(kTemperC)));
    return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

// Tempers and marks the eight words of `y`, which start at word 8 * chunk.
// Unsigned k < bound is a signed comparison with the top bits of both flipped.
// The bounds come with their top bits flipped (flippedBounds).
PACHISIM_AVX2 void mark8(__m256i y, int chunk, std::uint32_t* outputs, unsigned char* normal, unsigned char* change,
                         __m256i normalBound, __m256i changeBound) {
    const __m256i tempered = temper8(y);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(outputs + 8 * chunk), tempered);
    const __m256i k = _mm256_xor_si256(tempered, splat8(0x80000000u));
    const __m256i normalHit = _mm256_cmpgt_epi32(normalBound, k);
    const __m256i changeHit = _mm256_cmpgt_epi32(changeBound, k);
    normal[chunk] = static_cast<unsigned char>(_mm256_movemask_ps(_mm256_castsi256_ps(normalHit)));
    change[chunk] = static_cast<unsigned char>(_mm256_movemask_ps(_mm256_castsi256_ps(changeHit)));
}

// x86 is little-endian: byte j of the marks holds outputs 8j to 8j+7.
PACHISIM_AVX2 void storeMarks8(const unsigned char* normal, const unsigned char* change, BlockOutputs& block) {
    std::memcpy(block.normal.bits.data(), normal, sizeof block.normal.bits);
    std::memcpy(block.probabilityChange.bits.data(), change, sizeof block.probabilityChange.bits);
    finishMask(block.normal);
    finishMask(block.probabilityChange);
}

__attribute__((target("avx2"))) void temperBlockAvx2(const Words& words, BlockOutputs& block) {
    unsigned char normal[HitMask::kWords * 8] = {};
    unsigned char change[HitMask::kWords * 8] = {};
    const __m256i normalBound = splat8(block.normalBound ^ 0x80000000u);
    const __m256i changeBound = splat8(block.changeBound ^ 0x80000000u);
    for (int j = 0; j < kSize / 8; ++j) {
        mark8(load8(words.data() + 8 * j), j, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    storeMarks8(normal, change, block);
}

__attribute__((target("avx2"))) void generateBlockAvx2(Words& words, BlockOutputs& block) {
    unsigned char normal[HitMask::kWords * 8] = {};
    unsigned char change[HitMask::kWords * 8] = {};
    const __m256i normalBound = splat8(block.normalBound ^ 0x80000000u);
    const __m256i changeBound = splat8(block.changeBound ^ 0x80000000u);
    std::uint32_t* w = words.data();
    const __m256i tail = load8(w + kSize - 8);  // words 616-623, before they are renewed
    // Each vector reads its eight successors before it overwrites them.
    for (int k = 0; k < kFirstPartEnd; k += 8) {
        const __m256i y = twist8(load8(w + k), load8(w + k + 1), load8(w + k + kMiddle));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), y);
        mark8(y, k / 8, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    {
        // Words 224-226 read old words 621-623, words 227-231 renewed words 0-4.
        const __m256i oldFar = _mm256_permutevar8x32_epi32(tail, _mm256_setr_epi32(5, 6, 7, 0, 0, 0, 0, 0));
        const __m256i newFar = _mm256_permutevar8x32_epi32(load8(w), _mm256_setr_epi32(0, 0, 0, 0, 1, 2, 3, 4));
        const int k = kFirstPartEnd;
        const __m256i y = twist8(load8(w + k), load8(w + k + 1), _mm256_blend_epi32(oldFar, newFar, 0xf8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), y);
        mark8(y, k / 8, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    for (int k = kFirstPartEnd + 8; k < kSize - 8; k += 8) {
        const __m256i y = twist8(load8(w + k), load8(w + k + 1), load8(w + k + kMiddle - kSize));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), y);
        mark8(y, k / 8, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    {
        // Word 623 takes its low bits from the renewed word 0.
        const __m256i shifted = _mm256_permutevar8x32_epi32(tail, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
        const __m256i next = _mm256_blend_epi32(shifted, _mm256_set1_epi32(static_cast<int>(w[0])), 0x80);
        const int k = kSize - 8;
        const __m256i y = twist8(tail, next, load8(w + k + kMiddle - kSize));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), y);
        mark8(y, k / 8, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    storeMarks8(normal, change, block);
}

// GCC 12 warns that some unmasked AVX-512 intrinsics read an undefined
// source; the zero-masked forms with every lane selected are the same.
template <int N>
PACHISIM_AVX512 __m512i shiftLeft16(__m512i y) { return _mm512_maskz_slli_epi32(0xffff, y, N); }
template <int N>
PACHISIM_AVX512 __m512i shiftRight16(__m512i y) { return _mm512_maskz_srli_epi32(0xffff, y, N); }
// Lanes N to 15 of `low` followed by lanes 0 to N-1 of `high`.
template <int N>
PACHISIM_AVX512 __m512i alignLanes16(__m512i high, __m512i low) { return _mm512_maskz_alignr_epi32(0xffff, high, low, N); }

PACHISIM_AVX512 __m512i load16(const std::uint32_t* p) { return _mm512_loadu_si512(p); }

PACHISIM_AVX512 __m512i splat16(std::uint32_t value) { return _mm512_set1_epi32(static_cast<int>(value)); }

PACHISIM_AVX512 __m512i twist16(__m512i upper, __m512i lower, __m512i far) {
    // 0xca: the first operand selects bits of the second, else the third.
    const __m512i y = _mm512_ternarylogic_epi32(splat16(kUpperMask), upper, lower, 0xca);
    // The matrix goes in where y is odd.
    const __m512i shifted = _mm512_xor_si512(far, shiftRight16<1>(y));
    return _mm512_mask_xor_epi32(shifted, _mm512_test_epi32_mask(y, splat16(1)), shifted, splat16(kMatrix));
}

PACHISIM_AVX512 __m512i temper16(__m512i y) {
    // 0x78: the first operand exclusive-or the and of the other two.
    y = _mm512_xor_si512(y, shiftRight16<11>(y));
    y = _mm512_ternarylogic_epi32(y, shiftLeft16<7>(y), splat16(kTemperB), 0x78);
    y = _mm512_ternarylogic_epi32(y, shiftLeft16<15>(y), splat16(kTemperC), 0x78);
    return _mm512_xor_si512(y, shiftRight16<18>(y));
}

PACHISIM_AVX512 void mark16(__m512i y, int chunk, std::uint32_t* outputs, std::uint16_t* normal, std::uint16_t* change,
                           __m512i normalBound, __m512i changeBound) {
    const __m512i k = temper16(y);
    _mm512_storeu_si512(outputs + 16 * chunk, k);
    normal[chunk] = _mm512_cmplt_epu32_mask(k, normalBound);
    change[chunk] = _mm512_cmplt_epu32_mask(k, changeBound);
}

PACHISIM_AVX512 void storeMarks16(const std::uint16_t* normal, const std::uint16_t* change, BlockOutputs& block) {
    std::memcpy(block.normal.bits.data(), normal, sizeof block.normal.bits);
    std::memcpy(block.probabilityChange.bits.data(), change, sizeof block.probabilityChange.bits);
    finishMask(block.normal);
    finishMask(block.probabilityChange);
}

__attribute__((target("avx512f"))) void temperBlockAvx512(const Words& words, BlockOutputs& block) {
    std::uint16_t normal[HitMask::kWords * 4] = {};
    std::uint16_t change[HitMask::kWords * 4] = {};
    const __m512i normalBound = splat16(block.normalBound);
    const __m512i changeBound = splat16(block.changeBound);
    for (int j = 0; j < kSize / 16; ++j) {
        mark16(load16(words.data() + 16 * j), j, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    storeMarks16(normal, change, block);
}

__attribute__((target("avx512f"))) void generateBlockAvx512(Words& words, BlockOutputs& block) {
    std::uint16_t normal[HitMask::kWords * 4] = {};
    std::uint16_t change[HitMask::kWords * 4] = {};
    const __m512i normalBound = splat16(block.normalBound);
    const __m512i changeBound = splat16(block.changeBound);
    std::uint32_t* w = words.data();
    const __m512i tail = load16(w + kSize - 16);  // words 608-623, before they are renewed
    for (int k = 0; k < kFirstPartEnd; k += 16) {
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), load16(w + k + kMiddle));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k / 16, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    {
        // Words 224-226 read old words 621-623, words 227-239 renewed words 0-12.
        const int k = kFirstPartEnd;
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), alignLanes16<13>(load16(w), tail));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k / 16, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    for (int k = kFirstPartEnd + 16; k < kSize - 16; k += 16) {
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), load16(w + k + kMiddle - kSize));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k / 16, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    {
        // Word 623 takes its low bits from the renewed word 0.
        const int k = kSize - 16;
        const __m512i y = twist16(tail, alignLanes16<1>(load16(w), tail), load16(w + k + kMiddle - kSize));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k / 16, block.outputs.data(), normal, change, normalBound, changeBound);
    }
    storeMarks16(normal, change, block);
}

#endif  // PACHISIM_X86_DISPATCH

}  // namespace

void finishMask(HitMask& mask) {
    mask.bits[HitMask::kWords - 1] |= ~std::uint64_t{0} << (kSize % 64);
    int after = kSize;
    for (int w = HitMask::kWords - 1; w >= 0; --w) {
        mask.markedAfter[static_cast<std::size_t>(w)] = static_cast<std::int16_t>(after);
        // Whether this word is empty is chance: select without a branch.
        const std::uint64_t bits = mask.bits[static_cast<std::size_t>(w)];
        const int empty = 0 - static_cast<int>(bits == 0);
        after = ((w * 64 + std::countr_zero(bits)) & ~empty) | (after & empty);
    }
}

bool simdLevelSupported(SimdLevel level) {
    switch (level) {
        case SimdLevel::Scalar: return true;
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: __builtin_cpu_init(); return __builtin_cpu_supports("avx2");
        case SimdLevel::Avx512: __builtin_cpu_init(); return __builtin_cpu_supports("avx512f");
#else
        case SimdLevel::Avx2:
        case SimdLevel::Avx512: return false;
#endif
        case SimdLevel::Simd128: return PACHISIM_WASM_SIMD128 != 0;
    }
    return false;
}

SimdLevel bestSimdLevel() {
    static const SimdLevel best = simdLevelSupported(SimdLevel::Simd128)  ? SimdLevel::Simd128
                                  : simdLevelSupported(SimdLevel::Avx512) ? SimdLevel::Avx512
                                  : simdLevelSupported(SimdLevel::Avx2) ? SimdLevel::Avx2
                                                                        : SimdLevel::Scalar;
    return best;
}

void generateBlock(Words& words, BlockOutputs& block, SimdLevel level) {
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: generateBlockAvx2(words, block); return;
        case SimdLevel::Avx512: generateBlockAvx512(words, block); return;
#endif
#if PACHISIM_WASM_SIMD128
        case SimdLevel::Simd128: generateBlockSimd128(words, block); return;
#endif
        default: generateBlockScalar(words, block); return;
    }
}

void temperBlock(const Words& words, BlockOutputs& block, SimdLevel level) {
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: temperBlockAvx2(words, block); return;
        case SimdLevel::Avx512: temperBlockAvx512(words, block); return;
#endif
#if PACHISIM_WASM_SIMD128
        case SimdLevel::Simd128: temperBlockSimd128(words, block); return;
#endif
        default: temperBlockScalar(words, block); return;
    }
}

}  // namespace pachisim
