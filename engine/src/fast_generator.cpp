// Whole-block MT19937 generation and hit marking, in scalar code and in AVX2
// and AVX-512 code compiled through GCC target attributes, so that a portable
// build still uses the vector units when the processor has them; the level
// is chosen at run time. The vector code twists, tempers and compares a
// vector of words in one pass. The hit bounds are arguments, so that the
// same code marks the hits of any odds.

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

// With glibc the processor's features are read from what the C library
// found at start-up; GCC's own detection would run CPUID again, once more
// per program start, and CPUID is slow in a virtual machine (about 30
// microseconds of a tiny run's 850 under KVM).
// (The header is C that GCC also reads as C++, clang not: clang builds ask the compiler.)
#if PACHISIM_X86_DISPATCH && defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define PACHISIM_CPU_HAS(glibcName, gccName) CPU_FEATURE_ACTIVE(glibcName)
#elif PACHISIM_X86_DISPATCH
#include <cpuid.h>
#define PACHISIM_CPU_HAS(glibcName, gccName) (__builtin_cpu_init(), __builtin_cpu_supports(gccName))
#endif

namespace pachisim {
namespace {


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
void twistRange(std::uint32_t* w, int from, int to) {
    for (int k = from; k < to; ++k) {
        const int far = k < kSize - kMiddle ? k + kMiddle : k + kMiddle - kSize;
        w[k] = twistWord(w[k], w[k + 1], w[far]);
    }
}

// The last word wraps around to the renewed first one.
void twistLast(std::uint32_t* w) { w[kSize - 1] = twistWord(w[kSize - 1], w[0], w[kMiddle - 1]); }

void temperBlockScalar(const std::uint32_t* words, BlockOutputs& block, const HitBounds& bounds) {
    // The bits gather in registers, one 64-bit word of each mask at a time.
    for (int w = 0; w < HitMask::kWords; ++w) {
        // Each output enters at the top and moves down one place per output.
        const int count = std::min(64, kSize - 64 * w);
        std::array<std::uint64_t, kHitOdds> marks{};
        for (int b = 0; b < count; ++b) {
            const auto at = static_cast<std::size_t>(64 * w + b);
            const std::uint32_t k = temper(words[at]);
            block.outputs[at] = k;
            for (int i = 0; i < kHitOdds; ++i) {
                marks[static_cast<std::size_t>(i)] = (marks[static_cast<std::size_t>(i)] >> 1) |
                                                      (std::uint64_t{k < bounds.below[static_cast<std::size_t>(i)]} << 63);
            }
        }
        for (int i = 0; i < kHitOdds; ++i) {
            block.hits[static_cast<std::size_t>(i)].bits[static_cast<std::size_t>(w)] =
                marks[static_cast<std::size_t>(i)] >> (64 - count);
        }
    }
    for (HitMask& mask : block.hits) finishMask(mask);
}

void generateBlockScalar(std::uint32_t* words, BlockOutputs& block, const HitBounds& bounds) {
    twistRange(words, 0, kSize - 1);
    twistLast(words);
    temperBlockScalar(words, block, bounds);
}

#if PACHISIM_X86_DISPATCH

// Helpers are forced inline so that no vector value ever crosses a call,
// which keeps the code clear of stack-alignment trouble on 64-bit Windows.
#define PACHISIM_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define PACHISIM_AVX512 __attribute__((target("avx512f"), always_inline)) inline

PACHISIM_AVX2 __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PACHISIM_AVX2 void store8(std::uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

PACHISIM_AVX2 __m256i splat8(std::uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }

// The twist of eight words from their upper parts, their successors (whose
// lower parts count) and the words they are combined with.
PACHISIM_AVX2 __m256i twist8(__m256i upper, __m256i lower, __m256i far) {
    const __m256i upperMask = splat8(kUpperMask);
    const __m256i y = _mm256_or_si256(_mm256_and_si256(upper, upperMask), _mm256_andnot_si256(upperMask, lower));
    // The matrix where y is odd, that is where the successor is: a blend
    // on the sign of the successor shifted left by 31, one shift and one
    // blend where an and and a compare would take three instructions.
    const __m256i matrix = _mm256_castps_si256(_mm256_blendv_ps(
        _mm256_setzero_ps(), _mm256_castsi256_ps(splat8(kMatrix)), _mm256_castsi256_ps(_mm256_slli_epi32(lower, 31))));
    return _mm256_xor_si256(_mm256_xor_si256(far, _mm256_srli_epi32(y, 1)), matrix);
}

PACHISIM_AVX2 __m256i temper8(__m256i y) {
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), splat8(kTemperB)));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), splat8(kTemperC)));
    return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

// The hit marks of a block as they are made: byte j of mask i holds
// outputs 8j to 8j+7 (x86 is little-endian, so these are the bits of the
// 64-bit words), and the bounds with their top bits flipped, since an
// unsigned k < bound is a signed comparison with the top bits of both
// flipped.
struct Marks8 {
    std::array<unsigned char*, kHitOdds> bytes;
    __m256i below[kHitOdds];
};

PACHISIM_AVX2 Marks8 marksOf(BlockOutputs& block, const HitBounds& bounds) {
    Marks8 marks{};
    for (int i = 0; i < kHitOdds; ++i) {
        const auto at = static_cast<std::size_t>(i);
        marks.bytes[at] = reinterpret_cast<unsigned char*>(block.hits[at].bits.data());
        marks.below[i] = splat8(bounds.below[at] ^ 0x80000000u);
    }
    return marks;
}

// Tempers and marks the eight words of `y`, which start at word k.
PACHISIM_AVX2 void mark8(__m256i y, int k, std::uint32_t* outputs, const Marks8& marks) {
    const __m256i tempered = temper8(y);
    store8(outputs + k, tempered);
    const __m256i flipped = _mm256_xor_si256(tempered, splat8(0x80000000u));
    for (int i = 0; i < kHitOdds; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const __m256i hit = _mm256_cmpgt_epi32(marks.below[i], flipped);
        marks.bytes[at][k / 8] = static_cast<unsigned char>(_mm256_movemask_ps(_mm256_castsi256_ps(hit)));
    }
}

PACHISIM_AVX2 void finishMarks8(BlockOutputs& block) {
    for (HitMask& mask : block.hits) finishMask(mask);  // which also sets bytes 78 and 79
}

__attribute__((target("avx2"))) void temperBlockAvx2(const std::uint32_t* w, BlockOutputs& block, const HitBounds& bounds) {
    const Marks8 marks = marksOf(block, bounds);
    for (int k = 0; k < kSize; k += 8) mark8(load8(w + k), k, block.outputs.data(), marks);
    finishMarks8(block);
}

// Twists, tempers and marks words k to k+7 with the words at `far`.
PACHISIM_AVX2 void step8(std::uint32_t* w, int k, int far, std::uint32_t* outputs, const Marks8& marks) {
    const __m256i y = twist8(load8(w + k), load8(w + k + 1), load8(w + far));
    store8(w + k, y);
    mark8(y, k, outputs, marks);
}

// Each vector reads its eight successors before it overwrites them. Words
// 0 to 231 read the words 397 ahead, which for words 224 to 231 are the
// old words 621 to 623 and the spare words 624 to 628, copies of the
// renewed words 0 to 4; words 232 on read renewed words 227 behind, and
// words 616 to 623 take the successor of word 623 from spare word 624.
__attribute__((target("avx2"))) void generateBlockAvx2(std::uint32_t* w, BlockOutputs& block, const HitBounds& bounds) {
    static_assert(GeneratorWords::kSpare >= 8 && kSize % 8 == 0, "the spare words cover one vector");
    constexpr int kFarAhead = (kSize - kMiddle + 8) / 8 * 8;  // 232: the first vector to read behind
    static_assert(kFarAhead - 8 + kMiddle + 8 <= kSize + GeneratorWords::kSpare && kFarAhead + kMiddle >= kSize,
                  "the vectors ahead end within the spare words, those behind start at word 0");
    const Marks8 marks = marksOf(block, bounds);
    std::uint32_t* outputs = block.outputs.data();
    step8(w, 0, kMiddle, outputs, marks);
    store8(w + kSize, load8(w));  // the spare words
    for (int k = 8; k < kFarAhead; k += 8) step8(w, k, k + kMiddle, outputs, marks);
    for (int k = kFarAhead; k < kSize; k += 8) step8(w, k, k + kMiddle - kSize, outputs, marks);
    finishMarks8(block);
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

// The vector twist at this width: the first 224 words read old words 397
// ahead, words 240 on read renewed words 227 behind; the vector of words
// 224-239 mixes both and the last one wraps around to the renewed first
// word, each put together from two vectors.
constexpr int kFirstPartEnd = (kSize - kMiddle) / 16 * 16;  // 224

struct Marks16 {
    std::array<std::uint16_t*, kHitOdds> lanes;
    std::array<std::uint32_t, kHitOdds> below;
};

PACHISIM_AVX512 Marks16 marksOf16(BlockOutputs& block, const HitBounds& bounds) {
    Marks16 marks{};
    for (int i = 0; i < kHitOdds; ++i) {
        const auto at = static_cast<std::size_t>(i);
        marks.lanes[at] = reinterpret_cast<std::uint16_t*>(block.hits[at].bits.data());
        marks.below[at] = bounds.below[at];
    }
    return marks;
}

PACHISIM_AVX512 void mark16(__m512i y, int k, std::uint32_t* outputs, const Marks16& marks) {
    const __m512i tempered = temper16(y);
    _mm512_storeu_si512(outputs + k, tempered);
    for (int i = 0; i < kHitOdds; ++i) {
        const auto at = static_cast<std::size_t>(i);
        marks.lanes[at][k / 16] = _mm512_cmplt_epu32_mask(tempered, splat16(marks.below[at]));
    }
}

__attribute__((target("avx512f"))) void temperBlockAvx512(const std::uint32_t* w, BlockOutputs& block,
                                                          const HitBounds& bounds) {
    const Marks16 marks = marksOf16(block, bounds);
    for (int k = 0; k < kSize; k += 16) mark16(load16(w + k), k, block.outputs.data(), marks);
    for (HitMask& mask : block.hits) finishMask(mask);
}

__attribute__((target("avx512f"))) void generateBlockAvx512(std::uint32_t* w, BlockOutputs& block,
                                                            const HitBounds& bounds) {
    const Marks16 marks = marksOf16(block, bounds);
    std::uint32_t* outputs = block.outputs.data();
    const __m512i tail = load16(w + kSize - 16);  // words 608-623, before they are renewed
    for (int k = 0; k < kFirstPartEnd; k += 16) {
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), load16(w + k + kMiddle));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k, outputs, marks);
    }
    {
        // Words 224-226 read old words 621-623, words 227-239 renewed words 0-12.
        const int k = kFirstPartEnd;
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), alignLanes16<13>(load16(w), tail));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k, outputs, marks);
    }
    for (int k = kFirstPartEnd + 16; k < kSize - 16; k += 16) {
        const __m512i y = twist16(load16(w + k), load16(w + k + 1), load16(w + k + kMiddle - kSize));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k, outputs, marks);
    }
    {
        // Word 623 takes its low bits from the renewed word 0.
        const int k = kSize - 16;
        const __m512i y = twist16(tail, alignLanes16<1>(load16(w), tail), load16(w + k + kMiddle - kSize));
        _mm512_storeu_si512(w + k, y);
        mark16(y, k, outputs, marks);
    }
    for (HitMask& mask : block.hits) finishMask(mask);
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

void finishBlock(BlockOutputs& block) {
    for (HitMask& mask : block.hits) finishMask(mask);
}

bool simdLevelSupported(SimdLevel level) {
    switch (level) {
        case SimdLevel::Scalar: return true;
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: return PACHISIM_CPU_HAS(AVX2, "avx2");
        case SimdLevel::Avx512: return PACHISIM_CPU_HAS(AVX512F, "avx512f");
#else
        case SimdLevel::Avx2:
        case SimdLevel::Avx512: return false;
#endif
        case SimdLevel::Simd128: return PACHISIM_WASM_SIMD128 != 0;
    }
    return false;
}

bool bitInstructionsSupported() {
#if PACHISIM_X86_DISPATCH && defined(CPU_FEATURE_ACTIVE)
    static const bool supported = CPU_FEATURE_ACTIVE(BMI1) && CPU_FEATURE_ACTIVE(BMI2) && CPU_FEATURE_ACTIVE(LZCNT);
    return supported;
#elif PACHISIM_X86_DISPATCH
    // From CPUID itself: not every compiler's __builtin_cpu_supports knows
    // "lzcnt" (BMI1 and BMI2 are leaf 7's EBX bits 3 and 8, LZCNT is bit 5
    // of ECX in leaf 0x80000001).
    static const bool supported = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
        const bool bmi = (b & (1u << 3)) != 0 && (b & (1u << 8)) != 0;
        if (__get_cpuid(0x80000001u, &a, &b, &c, &d) == 0) return false;
        return bmi && (c & (1u << 5)) != 0;
    }();
    return supported;
#else
    return false;
#endif
}

SimdLevel bestSimdLevel() {
    static const SimdLevel best = simdLevelSupported(SimdLevel::Simd128)  ? SimdLevel::Simd128
                                  : simdLevelSupported(SimdLevel::Avx512) ? SimdLevel::Avx512
                                  : simdLevelSupported(SimdLevel::Avx2) ? SimdLevel::Avx2
                                                                        : SimdLevel::Scalar;
    return best;
}

void generateBlock(GeneratorWords& state, BlockOutputs& block, const HitBounds& bounds, SimdLevel level) {
    std::uint32_t* w = state.words.data();
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: generateBlockAvx2(w, block, bounds); return;
        case SimdLevel::Avx512: generateBlockAvx512(w, block, bounds); return;
#endif
#if PACHISIM_WASM_SIMD128
        case SimdLevel::Simd128: generateBlockSimd128(w, block, bounds); return;
#endif
        default: generateBlockScalar(w, block, bounds); return;
    }
}

void temperBlock(const GeneratorWords& state, BlockOutputs& block, const HitBounds& bounds, SimdLevel level) {
    const std::uint32_t* w = state.words.data();
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: temperBlockAvx2(w, block, bounds); return;
        case SimdLevel::Avx512: temperBlockAvx512(w, block, bounds); return;
#endif
#if PACHISIM_WASM_SIMD128
        case SimdLevel::Simd128: temperBlockSimd128(w, block, bounds); return;
#endif
        default: temperBlockScalar(w, block, bounds); return;
    }
}

}  // namespace pachisim
