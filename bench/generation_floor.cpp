// GenerationFloor: the least work that gives the largest run its outputs,
// a minimal AVX2 MT19937 that twists and tempers whole blocks and keeps the
// tempered outputs, without hit masks or anything else the engine adds. The
// state has eight spare words after it that repeat the renewed first eight,
// so every vector is one unaligned load and the wrap needs no permutes. Its
// outputs are checked against std::mt19937 before it is timed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <random>

#include "bench_ratios.hpp"
#include "pachisim/fast_generator.hpp"

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define PACHISIM_FLOOR_AVX2 1
#else
#define PACHISIM_FLOOR_AVX2 0
#endif

namespace pachisim::bench {
namespace {

constexpr int kSize = RandomSource::kStateSize;

struct FloorState {
    alignas(32) std::array<std::uint32_t, kSize + 8> words{};
    alignas(32) std::array<std::uint32_t, kSize> outputs{};
};

void seedFloor(FloorState& state, std::uint32_t seed) {
    RandomSource source;
    source.seed(seed);
    std::copy(source.words.begin(), source.words.end(), state.words.begin());
}

#if PACHISIM_FLOOR_AVX2
#define PACHISIM_FLOOR_INLINE __attribute__((target("avx2"), always_inline)) inline

PACHISIM_FLOOR_INLINE __m256i load8(const std::uint32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
PACHISIM_FLOOR_INLINE void store8(std::uint32_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}
PACHISIM_FLOOR_INLINE __m256i splat8(std::uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }

// Twists words k to k+7 with the words at `far` and tempers them into `out`.
PACHISIM_FLOOR_INLINE void floorStep(std::uint32_t* w, std::uint32_t* out, int k, int far) {
    const __m256i upperMask = splat8(RandomSource::kUpperMask);
    const __m256i lower = load8(w + k + 1);
    const __m256i y = _mm256_or_si256(_mm256_and_si256(load8(w + k), upperMask), _mm256_andnot_si256(upperMask, lower));
    // The matrix where the low bit (the successor's) is set: a blend on its
    // sign after a shift.
    const __m256i odd = _mm256_castps_si256(_mm256_blendv_ps(
        _mm256_setzero_ps(), _mm256_castsi256_ps(splat8(RandomSource::kMatrix)),
        _mm256_castsi256_ps(_mm256_slli_epi32(lower, 31))));
    __m256i v = _mm256_xor_si256(_mm256_xor_si256(load8(w + far), _mm256_srli_epi32(y, 1)), odd);
    store8(w + k, v);
    v = _mm256_xor_si256(v, _mm256_srli_epi32(v, 11));
    v = _mm256_xor_si256(v, _mm256_and_si256(_mm256_slli_epi32(v, 7), splat8(RandomSource::kTemperB)));
    v = _mm256_xor_si256(v, _mm256_and_si256(_mm256_slli_epi32(v, 15), splat8(RandomSource::kTemperC)));
    store8(out + k, _mm256_xor_si256(v, _mm256_srli_epi32(v, 18)));
}

__attribute__((target("avx2"))) void floorBlock(FloorState& state) {
    std::uint32_t* w = state.words.data();
    std::uint32_t* out = state.outputs.data();
    floorStep(w, out, 0, RandomSource::kMiddle);
    store8(w + kSize, load8(w));  // the spare words
    for (int k = 8; k < 232; k += 8) floorStep(w, out, k, k + RandomSource::kMiddle);
    for (int k = 232; k < kSize; k += 8) floorStep(w, out, k, k + RandomSource::kMiddle - kSize);
}
#endif

// True when the floor's first `blocks` blocks from seed 5489 are std::mt19937's outputs.
bool floorMatchesStd(int blocks) {
#if PACHISIM_FLOOR_AVX2
    FloorState state;
    seedFloor(state, 5489);
    std::mt19937 reference(5489);
    for (int b = 0; b < blocks; ++b) {
        floorBlock(state);
        for (std::uint32_t k : state.outputs) {
            if (k != reference()) return false;
        }
    }
    return true;
#else
    (void)blocks;
    return false;
#endif
}

void GenerationFloor(benchmark::State& state) {
#if PACHISIM_FLOOR_AVX2
    if (!simdLevelSupported(SimdLevel::Avx2)) return state.SkipWithError("no AVX2");
    if (!floorMatchesStd(10000)) return state.SkipWithError("the floor generator differs from std::mt19937");
    const std::int64_t outputs = largestRunSpins();
    const std::int64_t blocks = (outputs + kSize - 1) / kSize;
    FloorState floor;
    for (auto _ : state) {
        seedFloor(floor, 5489);
        for (std::int64_t b = 0; b < blocks; ++b) {
            floorBlock(floor);
            benchmark::DoNotOptimize(floor.outputs.data());
            benchmark::ClobberMemory();
        }
    }
    setPerSpin(state, static_cast<double>(outputs));
#else
    state.SkipWithError("no AVX2 code in this build");
#endif
}

BENCHMARK(GenerationFloor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pachisim::bench
