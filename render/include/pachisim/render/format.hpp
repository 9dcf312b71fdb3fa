// Numbers and columns as every renderer writes them: the shortest text that
// reads back as the same double, fixed decimals for reading, thousands
// separators, and padding by the columns a UTF-8 text takes in a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pachisim::render {

// Shortest text that reads back as `value`; "inf" and "-inf" for infinities.
std::string formatNumber(double value);

// `value` rounded to `decimals` decimals for reading ("-0" shows as "0").
std::string formatFixed(double value, int decimals);

// An amount with thousands separators: "-1,234,567", "2,500.5".
std::string groupedNumber(double value, int decimals);

// Columns a UTF-8 text takes in a terminal (East Asian wide characters take two).
std::size_t displayWidth(std::string_view text);

// `text` padded with spaces to `width` columns, on the right or the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);

// "1 day", "2 days": a count with its noun, singular for exactly 1.
std::string counted(long long count, std::string_view singular, std::string_view plural);

}  // namespace pachisim::render
