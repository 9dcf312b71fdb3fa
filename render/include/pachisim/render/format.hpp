// Numbers and columns as every renderer writes them: the shortest text that
// reads back as the same double, fixed decimals for reading, thousands
// separators, and padding by the columns a UTF-8 text takes in a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pachisim::render {

// Shortest text that reads back as `value`; "inf" and "-inf" for
// infinities, "nan" for a NaN, and "0" for either zero.
std::string formatNumber(double value);

// Magnitudes from readableLimit up are shown in scientific notation with
// readableDigits significant digits ("1.23457e+20") instead of in full.
inline constexpr double readableLimit = 1e15;
inline constexpr int readableDigits = 6;

// For reading: formatNumber below readableLimit, scientific notation from it.
std::string readableNumber(double value);

// `value` rounded to `decimals` decimals for reading ("-0" shows as "0");
// from readableLimit up in scientific notation, as readableNumber.
std::string formatFixed(double value, int decimals);

// An amount with thousands separators: "-1,234,567", "2,500.5".
std::string groupedNumber(double value, int decimals);

// Columns a UTF-8 text takes in a terminal: two for each East Asian wide or
// full-width character, one for any other and for each byte that is not
// well-formed UTF-8. The one measure of every table, the help and the progress bar.
std::size_t displayWidth(std::string_view text);

// `text` padded with spaces to `width` columns, on the right or the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);

}  // namespace pachisim::render
