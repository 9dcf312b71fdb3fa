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
// `words` are a GeneratorWords' words, spare words included.
void generateBlockSimd128(std::uint32_t* words, BlockOutputs& block, const HitBounds& bounds);
void temperBlockSimd128(const std::uint32_t* words, BlockOutputs& block, const HitBounds& bounds);

}  // namespace pachisim
#endif
