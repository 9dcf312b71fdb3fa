// The WebAssembly SIMD128 level of block generation, for the dispatch in
// fast_generator.cpp; present only in code compiled with -msimd128.
#pragma once

#include "pachisim/fast_generator.hpp"

#if defined(__wasm_simd128__)
#define PACHISIM_WASM_SIMD128 1
#else
#define PACHISIM_WASM_SIMD128 0
#endif

#if PACHISIM_WASM_SIMD128
namespace pachisim {

// As generateBlock and temperBlock at the scalar level, four words at a time.
void generateBlockSimd128(std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block);
void temperBlockSimd128(const std::array<std::uint32_t, RandomSource::kStateSize>& words, BlockOutputs& block);

}  // namespace pachisim
#endif
