// Number texts and terminal column widths.

#include "pachisim/render/format.hpp"

// Every format string is compiled (FMT_COMPILE): the same digits, without
// fmt's run-time formatter and its writers for every type in the page's
// engine module.
#define FMT_HEADER_ONLY
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "pachisim/render/escape.hpp"

namespace pachisim::render {
namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

}  // namespace

// The text of std::to_chars(value) (shortest round trip; plain or
// scientific, whichever is shorter, plain on a tie; among texts of that
// length the one nearest the value), laid out from the shortest digits that
// fmt's Dragonbox finds, so that every build and WebAssembly, whose C++
// libraries lack a floating-point to_chars, write the same text; but either
// zero is "0", where to_chars writes a negative zero "-0".
std::string formatNumber(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (std::isnan(value)) return "nan";
    if (value == 0) return "0";  // either zero
    const bool negative = std::signbit(value);
    const std::string sign = negative ? "-" : "";

    // The shortest digits and the exponent x of the first: value = d.ddd * 10^x.
    const std::string shortest = fmt::format(FMT_COMPILE("{}"), std::abs(value));
    const std::size_t e = shortest.find('e');
    const std::string mantissa = shortest.substr(0, e);
    const int written = e == std::string::npos ? 0 : std::stoi(shortest.substr(e + 1));
    std::string digits;
    int x = 0;
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    bool leading = true;
    int position = static_cast<int>(point) - 1;  // power of ten of the current digit
    for (char c : mantissa) {
        if (c == '.') continue;
        if (leading && c == '0') {
            --position;
            continue;
        }
        if (leading) x = position + written;
        leading = false;
        digits += c;
        --position;
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    const int n = static_cast<int>(digits.size());

    const int exponentDigits = std::abs(x) >= 100 ? 3 : 2;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    const int plainLength = x >= 0 ? std::max(n, x + 1) + (n > x + 1 ? 1 : 0) : 2 + (-x - 1) + n;
    if (plainLength <= scientificLength) {
        // A whole number written out is the exact value: same length, nearest.
        if (x + 1 >= n) return sign + fmt::format(FMT_COMPILE("{:.0f}"), std::abs(value));
        if (x >= 0) return sign + digits.substr(0, static_cast<std::size_t>(x + 1)) + "." + digits.substr(static_cast<std::size_t>(x + 1));
        return sign + "0." + std::string(static_cast<std::size_t>(-x - 1), '0') + digits;
    }
    std::string text = sign + digits.substr(0, 1);
    if (n > 1) text += "." + digits.substr(1);
    const std::string exponent = std::to_string(std::abs(x));
    return text + (x < 0 ? "e-" : "e+") + std::string(exponent.size() < 2 ? 1 : 0, '0') + exponent;
}

std::string readableNumber(double value) {
    if (!std::isfinite(value) || std::abs(value) < readableLimit) return formatNumber(value);
    return fmt::format(FMT_COMPILE("{:.{}g}"), value, readableDigits);  // as printf's %.6g
}

std::string formatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return formatNumber(value);
    // Beyond readableLimit a fixed text would be a long row of digits.
    if (std::abs(value) >= readableLimit) return readableNumber(value);
    std::string text = fmt::format(FMT_COMPILE("{:.{}f}"), value, decimals);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

std::string groupedNumber(double value, int decimals) {
    const std::string text = formatFixed(value, decimals);
    const std::size_t start = text.front() == '-' ? 1 : 0;
    const std::size_t end = std::min(text.find('.'), text.size());
    std::string grouped = text.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        grouped += text[i];
        if (i + 1 < end && (end - i - 1) % 3 == 0) grouped += ',';
    }
    return grouped + text.substr(end);
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8SequenceAt(text, i, c);
        width += length > 0 && isWide(c) ? 2 : 1;  // a byte that is not UTF-8 takes one column
        i += length > 0 ? length : 1;
    }
    return width;
}

std::string padRight(std::string_view text, std::size_t width) {
    std::string padded(text);
    for (std::size_t w = displayWidth(text); w < width; ++w) padded += ' ';
    return padded;
}

std::string padLeft(std::string_view text, std::size_t width) {
    const std::size_t w = displayWidth(text);
    return std::string(w < width ? width - w : 0, ' ') + std::string(text);
}

}  // namespace pachisim::render
