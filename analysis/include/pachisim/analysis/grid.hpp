// The grid of a sweep: `--vary=NAME=FROM:TO:STEP` read as exact decimals,
// the grid values FROM + i * STEP computed in decimal, and each value
// turned into a double by the same decimal rule as a typed parameter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pachisim/analysis/outcome.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

// Most grid values a sweep may have.
inline constexpr std::size_t kMaxGridValues = 1000;

// Most digits of FROM, TO and STEP once written with a common number of decimals.
inline constexpr int kMaxGridDigits = 15;

// One grid value: its exact decimal text and the double it reads as.
struct GridValue {
    std::string text;  // e.g. "18.5"
    double value = 0;
};

// A parsed `--vary`: which parameter, its range as given, and the grid.
struct Vary {
    int field = 0;  // index 0-5 of the parameter in field order
    std::string name, from, to, step;
    int decimals = 0;  // decimals of the finest of FROM, TO and STEP
    std::vector<GridValue> grid;
};

// Reads NAME=FROM:TO:STEP. NAME is one of the six decimal parameters; FROM,
// TO and STEP are plain decimals ([+-]digits[.digits]); STEP > 0, TO >= FROM.
// The grid holds FROM + i * STEP for i = 0, 1, ... while the value is at
// most TO (so TO is included when it lies on the grid), at most
// kMaxGridValues values. A usage error with the reason otherwise.
Outcome<Vary> parseVary(std::string_view text);

}  // namespace pachisim::analysis
