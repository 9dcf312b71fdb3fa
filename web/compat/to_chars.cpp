// std::to_chars for doubles where libc++ 13 has none. The shortest form
// takes its digits from fmt (libfmt-dev, header-only), whose Dragonbox
// gives the shortest digits that read back as the value and, of those, the
// ones nearest to it, as Ryu does inside libstdc++; the layout then follows the
// standard: fixed or scientific, whichever is shorter, fixed on a tie,
// exponents with a sign and at least two digits, whole numbers in fixed
// form with every digit of their exact value. The precision form is
// the C library's printf, which rounds the exact binary value to nearest,
// ties to even, as libstdc++'s to_chars does.

#include "libcxx13.hpp"

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000

#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace std {
namespace {

to_chars_result copyOut(char* first, char* last, const string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, errc::value_too_large};
    memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

// The shortest digits of finite, nonzero |value|, without leading or
// trailing zeros, and the exponent e with |value| = digits × 10^e.
struct Decimal {
    string digits;
    int exponent = 0;
};

Decimal shortestDecimal(double value) {
    string text = fmt::format("{}", fabs(value));  // "123.45", "1e+22", "1.5e-07"
    Decimal d;
    if (const size_t e = text.find('e'); e != string::npos) {
        d.exponent = stoi(text.substr(e + 1));
        text.erase(e);
    }
    if (const size_t point = text.find('.'); point != string::npos) {
        d.exponent -= static_cast<int>(text.size() - point - 1);
        text.erase(point, 1);
    }
    const size_t first = text.find_first_not_of('0');
    const size_t last = text.find_last_not_of('0');
    d.exponent += static_cast<int>(text.size() - 1 - last);
    d.digits = text.substr(first, last - first + 1);
    return d;
}

// The two layouts of digits × 10^exponent.
string fixedLayout(const string& digits, int exponent) {
    const int n = static_cast<int>(digits.size());
    if (exponent >= 0) return digits + string(static_cast<size_t>(exponent), '0');
    if (-exponent < n) return digits.substr(0, static_cast<size_t>(n + exponent)) + '.' +
                              digits.substr(static_cast<size_t>(n + exponent));
    return "0." + string(static_cast<size_t>(-exponent - n), '0') + digits;
}

string scientificLayout(const string& digits, int exponent) {
    const int e = exponent + static_cast<int>(digits.size()) - 1;
    string text(1, digits[0]);
    if (digits.size() > 1) text += '.' + digits.substr(1);
    char tail[16];
    snprintf(tail, sizeof tail, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    return text + tail;
}

}  // namespace

to_chars_result to_chars(char* first, char* last, double value) {
    const string sign = signbit(value) ? "-" : "";
    if (isnan(value)) return copyOut(first, last, sign + "nan");
    if (isinf(value)) return copyOut(first, last, sign + "inf");
    if (value == 0) return copyOut(first, last, sign + "0");
    const Decimal decimal = shortestDecimal(value);
    const string fixed = fixedLayout(decimal.digits, decimal.exponent);
    const string scientific = scientificLayout(decimal.digits, decimal.exponent);
    if (scientific.size() < fixed.size()) return copyOut(first, last, sign + scientific);
    // A whole number in fixed form is written with all its digits, as
    // printf writes it, not with zeros after the shortest digits.
    if (decimal.exponent > 0) return to_chars(first, last, value, chars_format::fixed, 0);
    return copyOut(first, last, sign + fixed);
}

to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
    const char* conversion = format == chars_format::fixed        ? "%.*f"
                             : format == chars_format::scientific ? "%.*e"
                             : format == chars_format::hex        ? "%.*a"
                                                                  : "%.*g";
    const int size = snprintf(nullptr, 0, conversion, precision, value);
    string text(static_cast<size_t>(size) + 1, '\0');
    snprintf(text.data(), text.size(), conversion, precision, value);
    text.pop_back();
    return copyOut(first, last, text);
}

}  // namespace std

#endif
