// Whole-block MT19937 generation and hit marking, in scalar code and in AVX2
// and AVX-512 code compiled through GCC target attributes, so that a portable
// build still uses the vector units when the processor has them.

#include "pachisim/fast_generator.hpp"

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
constexpr int kMiddle = 397;
constexpr std::uint32_t kMatrix = 0x9908b0dfu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7fffffffu;
constexpr std::uint64_t kBlockEndBits = ~std::uint64_t{0} << (kSize % 64);  // bits 624-639

// One word of the published twist, for the tails that the vectors leave.
constexpr std::uint32_t twistWord(std::uint32_t upper, std::uint32_t lower, std::uint32_t far) {
    const std::uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
    return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
}

void markHitsScalar(const Words& words, HitMasks& masks) {
    masks = HitMasks{};
    for (int i = 0; i < kSize; ++i) {
        const std::uint32_t k = temper(words[static_cast<std::size_t>(i)]);
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        const auto word = static_cast<std::size_t>(i >> 6);
        if (k < normalHitBound) masks.normal[word] |= bit;
        if (k < probabilityChangeHitBound) masks.probabilityChange[word] |= bit;
    }
    masks.normal[HitMasks::kWords - 1] |= kBlockEndBits;
    masks.probabilityChange[HitMasks::kWords - 1] |= kBlockEndBits;
}

#if PACHISIM_X86_DISPATCH

// Helpers are forced inline so that no vector value ever crosses a call,
// which keeps the code clear of stack-alignment trouble on 64-bit Windows.
#define PACHISIM_AVX2 __attribute__((target("avx2"), always_inline)) inline
#define PACHISIM_AVX512 __attribute__((target("avx512f"), always_inline)) inline

PACHISIM_AVX2 __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

PACHISIM_AVX2 __m256i twist8(const std::uint32_t* at, const std::uint32_t* far) {
    const __m256i y = _mm256_or_si256(_mm256_and_si256(load8(at), _mm256_set1_epi32(static_cast<int>(kUpperMask))),
                                      _mm256_and_si256(load8(at + 1), _mm256_set1_epi32(kLowerMask)));
    // All ones where y is odd: the matrix is applied exactly there.
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(y, 31), 31);
    return _mm256_xor_si256(_mm256_xor_si256(load8(far), _mm256_srli_epi32(y, 1)),
                            _mm256_and_si256(odd, _mm256_set1_epi32(static_cast<int>(kMatrix))));
}

PACHISIM_AVX2 __m256i temper8(__m256i y) {
    y = _mm256_xor_si256(y, _mm256_srli_epi32(y, 11));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 7), _mm256_set1_epi32(static_cast<int>(0x9d2c5680u))));
    y = _mm256_xor_si256(y, _mm256_and_si256(_mm256_slli_epi32(y, 15), _mm256_set1_epi32(static_cast<int>(0xefc60000u))));
    return _mm256_xor_si256(y, _mm256_srli_epi32(y, 18));
}

__attribute__((target("avx2"))) void twistBlockAvx2(Words& words) {
    std::uint32_t* w = words.data();
    int k = 0;
    // Each vector reads its eight successors before it overwrites them; the
    // second part reads words that this twist has already renewed.
    for (; k + 8 <= kSize - kMiddle; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), twist8(w + k, w + k + kMiddle));
    for (; k < kSize - kMiddle; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle]);
    for (; k + 8 <= kSize - 1; k += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(w + k), twist8(w + k, w + k + kMiddle - kSize));
    for (; k < kSize - 1; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle - kSize]);
    w[kSize - 1] = twistWord(w[kSize - 1], w[0], w[kMiddle - 1]);
}

__attribute__((target("avx2"))) void markHitsAvx2(const Words& words, HitMasks& masks) {
    // Unsigned k < bound as a signed comparison of both with the top bit flipped.
    const __m256i flip = _mm256_set1_epi32(static_cast<int>(0x80000000u));
    const __m256i normalBound = _mm256_set1_epi32(static_cast<int>(normalHitBound ^ 0x80000000u));
    const __m256i changeBound = _mm256_set1_epi32(static_cast<int>(probabilityChangeHitBound ^ 0x80000000u));
    unsigned char normal[HitMasks::kWords * 8];
    unsigned char change[HitMasks::kWords * 8];
    for (int j = 0; j < kSize / 8; ++j) {
        const __m256i k = _mm256_xor_si256(temper8(load8(words.data() + 8 * j)), flip);
        normal[j] = static_cast<unsigned char>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(normalBound, k))));
        change[j] = static_cast<unsigned char>(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(changeBound, k))));
    }
    for (int j = kSize / 8; j < HitMasks::kWords * 8; ++j) normal[j] = change[j] = 0xff;
    // x86 is little-endian: byte j holds the bits of outputs 8j to 8j+7.
    std::memcpy(masks.normal.data(), normal, sizeof normal);
    std::memcpy(masks.probabilityChange.data(), change, sizeof change);
}

// GCC 12 warns that the unmasked AVX-512 shifts read an undefined source;
// the zero-masked forms with every lane selected are the same operation.
template <int N>
PACHISIM_AVX512 __m512i shiftLeft16(__m512i y) { return _mm512_maskz_slli_epi32(0xffff, y, N); }
template <int N>
PACHISIM_AVX512 __m512i shiftRight16(__m512i y) { return _mm512_maskz_srli_epi32(0xffff, y, N); }
template <int N>
PACHISIM_AVX512 __m512i shiftRightSigned16(__m512i y) { return _mm512_maskz_srai_epi32(0xffff, y, N); }

PACHISIM_AVX512 __m512i load16(const std::uint32_t* p) { return _mm512_loadu_si512(p); }

PACHISIM_AVX512 __m512i twist16(const std::uint32_t* at, const std::uint32_t* far) {
    const __m512i y = _mm512_or_si512(_mm512_and_si512(load16(at), _mm512_set1_epi32(static_cast<int>(kUpperMask))),
                                      _mm512_and_si512(load16(at + 1), _mm512_set1_epi32(kLowerMask)));
    const __m512i odd = shiftRightSigned16<31>(shiftLeft16<31>(y));
    return _mm512_xor_si512(_mm512_xor_si512(load16(far), shiftRight16<1>(y)),
                            _mm512_and_si512(odd, _mm512_set1_epi32(static_cast<int>(kMatrix))));
}

PACHISIM_AVX512 __m512i temper16(__m512i y) {
    y = _mm512_xor_si512(y, shiftRight16<11>(y));
    y = _mm512_xor_si512(y, _mm512_and_si512(shiftLeft16<7>(y), _mm512_set1_epi32(static_cast<int>(0x9d2c5680u))));
    y = _mm512_xor_si512(y, _mm512_and_si512(shiftLeft16<15>(y), _mm512_set1_epi32(static_cast<int>(0xefc60000u))));
    return _mm512_xor_si512(y, shiftRight16<18>(y));
}

__attribute__((target("avx512f"))) void twistBlockAvx512(Words& words) {
    std::uint32_t* w = words.data();
    int k = 0;
    for (; k + 16 <= kSize - kMiddle; k += 16) _mm512_storeu_si512(w + k, twist16(w + k, w + k + kMiddle));
    for (; k < kSize - kMiddle; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle]);
    for (; k + 16 <= kSize - 1; k += 16) _mm512_storeu_si512(w + k, twist16(w + k, w + k + kMiddle - kSize));
    for (; k < kSize - 1; ++k) w[k] = twistWord(w[k], w[k + 1], w[k + kMiddle - kSize]);
    w[kSize - 1] = twistWord(w[kSize - 1], w[0], w[kMiddle - 1]);
}

__attribute__((target("avx512f"))) void markHitsAvx512(const Words& words, HitMasks& masks) {
    const __m512i normalBound = _mm512_set1_epi32(static_cast<int>(normalHitBound));
    const __m512i changeBound = _mm512_set1_epi32(static_cast<int>(probabilityChangeHitBound));
    std::uint16_t normal[HitMasks::kWords * 4];
    std::uint16_t change[HitMasks::kWords * 4];
    for (int j = 0; j < kSize / 16; ++j) {
        const __m512i k = temper16(load16(words.data() + 16 * j));
        normal[j] = _mm512_cmplt_epu32_mask(k, normalBound);
        change[j] = _mm512_cmplt_epu32_mask(k, changeBound);
    }
    normal[kSize / 16] = change[kSize / 16] = 0xffff;
    std::memcpy(masks.normal.data(), normal, sizeof normal);
    std::memcpy(masks.probabilityChange.data(), change, sizeof change);
}

#endif  // PACHISIM_X86_DISPATCH

}  // namespace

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
    }
    return false;
}

SimdLevel bestSimdLevel() {
    static const SimdLevel best = simdLevelSupported(SimdLevel::Avx512) ? SimdLevel::Avx512
                                  : simdLevelSupported(SimdLevel::Avx2) ? SimdLevel::Avx2
                                                                        : SimdLevel::Scalar;
    return best;
}

void twistBlock(Words& words, SimdLevel level) {
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: twistBlockAvx2(words); return;
        case SimdLevel::Avx512: twistBlockAvx512(words); return;
#endif
        default: twistState(words); return;
    }
}

void markHits(const Words& words, HitMasks& masks, SimdLevel level) {
    switch (level) {
#if PACHISIM_X86_DISPATCH
        case SimdLevel::Avx2: markHitsAvx2(words, masks); return;
        case SimdLevel::Avx512: markHitsAvx512(words, masks); return;
#endif
        default: markHitsScalar(words, masks); return;
    }
}

}  // namespace pachisim
