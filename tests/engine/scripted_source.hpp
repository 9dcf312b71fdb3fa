// Test fixture: a RandomSource whose next outputs are chosen by the test,
// by writing the inverse of the tempering into the state words.
#pragma once

#include <cstdint>
#include <vector>

#include "pachisim/random_source.hpp"

namespace pachisim::testing {


// Undoes y ^= (y << 7) & mask by fixing 7 bits at a time.
inline std::uint32_t undoLeftShiftXor(std::uint32_t y, int shift, std::uint32_t mask) {
    std::uint32_t x = y;
    for (int i = 0; i < 32 / shift + 1; ++i) x = y ^ ((x << shift) & mask);
    return x;
}

inline std::uint32_t undoRightShiftXor(std::uint32_t y, int shift) {
    std::uint32_t x = y;
    for (int i = 0; i < 32 / shift + 1; ++i) x = y ^ (x >> shift);
    return x;
}

inline std::uint32_t untemperWord(std::uint32_t y) {
    y = undoRightShiftXor(y, 18);
    y = undoLeftShiftXor(y, 15, 0xefc60000u);
    y = undoLeftShiftXor(y, 7, 0x9d2c5680u);
    y = undoRightShiftXor(y, 11);
    return y;
}

// The smallest output whose lottery number at `limit` (12850 or 1285) is `number`.
inline std::uint32_t outputForNumber(std::int32_t number, std::uint64_t limit) {
    const std::uint64_t k = ((static_cast<std::uint64_t>(number - 1) << 32) + limit - 1) / limit;
    return static_cast<std::uint32_t>(k);
}

// A source that returns `outputs` (at most 624) next, then continues as MT19937 would.
inline RandomSource scriptedSource(const std::vector<std::uint32_t>& outputs) {
    RandomSource source;
    source.seed(1);
    twistState(source.words);
    source.position = 0;
    for (std::size_t i = 0; i < outputs.size(); ++i) source.words[i] = untemperWord(outputs[i]);
    return source;
}

}  // namespace pachisim::testing
