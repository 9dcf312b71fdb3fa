// Property tests of the number rules on generated texts. Every decimal
// text must read as the correctly rounded double, which strtod in the "C"
// locale gives for the rewritten prefix (see fuzz/reference_numbers.hpp);
// texts exactly halfway between two doubles, or just beside the halfway
// point, must give the double that the rounding rule names, worked out here
// in exact decimal arithmetic (not every C library's strtod gets all of
// those right). The generator has a fixed seed and draws raw outputs only,
// so every run sees the same texts on every platform.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "pachisim/parameters.hpp"
#include "reference_numbers.hpp"

namespace pachisim {
namespace {

std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }

class TextGenerator {
public:
    explicit TextGenerator(std::uint64_t seed) : engine_(seed) {}

    std::uint64_t next() { return engine_(); }
    // A whole number from 0 to n - 1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // A whole number from lo to hi.
    long between(long lo, long hi) { return lo + static_cast<long>(below(static_cast<std::size_t>(hi - lo + 1))); }
    bool chance(std::size_t percent) { return below(100) < percent; }
    char pickFrom(std::string_view set) { return set[below(set.size())]; }

    std::string digits(std::size_t count, bool nonzeroFirst) {
        std::string s;
        for (std::size_t i = 0; i < count; ++i)
            s += static_cast<char>('0' + ((nonzeroFirst && i == 0) ? 1 + below(9) : below(10)));
        return s;
    }

    std::string whiteSpace() {
        std::string s;
        if (chance(60)) return s;
        for (std::size_t n = 1 + below(3); n > 0; --n) s += pickFrom(" \t\n\v\f\r");
        return s;
    }
    std::string sign() { return chance(50) ? "" : chance(50) ? "+" : "-"; }
    // Text after the number; the last entry continues a number that has no
    // exponent yet, and is left out where that matters.
    std::string junk(bool mayContinue = true) {
        static constexpr const char* kJunk[] = {"", "", "", "x", ".", "e", "e+", "d-", ",5", "+1", "-", " 5",
                                                "\xef\xbc\x91", "abc", ".5", "E", "D+x", "e1.5"};
        return kJunk[below(std::size(kJunk) - (mayContinue ? 0 : 1))];
    }
    std::string exponentLetter() { return std::string(1, pickFrom("eEdD")); }
    // An exponent of `value` in a random spelling (sign, leading zeros).
    std::string exponent(long value) {
        std::string s = exponentLetter();
        s += value < 0 ? "-" : chance(30) ? "+" : "";
        if (chance(15)) s += std::string(1 + below(20), '0');
        return s + std::to_string(value < 0 ? -value : value);
    }

private:
    std::mt19937_64 engine_;
};

// A decimal magnitude where rounding is interesting: near overflow, among
// the subnormals and the underflow limit, ordinary sizes, or beyond both ends.
long targetMagnitude(TextGenerator& g) {
    switch (g.below(6)) {
        case 0: return g.between(300, 310);    // near the largest double
        case 1: return g.between(-330, -305);  // subnormals and below
        case 2: return g.between(-310, -290);  // smallest normals
        case 3: return g.between(-30, 30);
        case 4: return g.chance(50) ? g.between(309, 2000) : g.between(-2000, -325);
        default: return g.between(-5, 5);
    }
}

// A valid decimal text: white space, sign, one of the four mantissa forms
// with short or long digit strings, an exponent aimed at a magnitude, junk.
std::string randomDecimalText(TextGenerator& g) {
    const std::size_t length = g.chance(80) ? 1 + g.below(20) : 20 + g.below(780);
    const std::string zeros(g.chance(20) ? g.below(400) : 0, '0');
    std::string intPart, fracPart;
    bool point = true;
    switch (g.below(4)) {
        case 0: intPart = g.digits(length, true); point = false; break;  // 123
        case 1: intPart = g.digits(length, true); break;                 // 123.
        case 2: {                                                        // 12.3
            const std::size_t split = 1 + g.below(length);
            intPart = g.digits(split, true);
            fracPart = g.digits(length - split + 1, false);
            break;
        }
        default: fracPart = zeros + g.digits(length, true); break;  // .000123
    }
    // Decimal magnitude of the mantissa as written, before any exponent.
    const long written = intPart.empty() ? -static_cast<long>(fracPart.size() - length) - 1
                                         : static_cast<long>(intPart.size()) - 1;
    std::string text = g.whiteSpace() + g.sign() + (intPart.empty() ? "" : zeros + intPart);
    if (point) text += "." + fracPart;
    if (g.chance(85)) {
        const long value = g.chance(3) ? 99999999999L * (g.chance(50) ? 1 : -1) : targetMagnitude(g) - written;
        text += g.exponent(value);
    }
    return text + g.junk();
}

TEST(DecimalRuleReference, PrefixRewrittenToC) {
    struct Case { const char* text; const char* c; };
    const Case cases[] = {
        {"  -5.e+3x", "-5.e+3"}, {"2d1", "2e1"}, {"+.5D-2", "+.5e-2"}, {"7", "7"},
        {".e5", ""},          // lone point
        {"2e+", "2"},         // exponent without digits
        {"1.5.3", "1.5"}, {"-", ""}, {"0x10", "0"}, {"inf", ""}, {"\xe3\x80\x80" "1", ""},
        {"\v3e2e3", "3e2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(reference::decimalPrefixInC(c.text), c.c);
    }
}

TEST(DecimalRuleProperty, RandomTextsReadAsStrtodReadsThem) {
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    TextGenerator g(20240611);
    int failures = 0;
    int kinds[5] = {};  // how many values of each class the texts gave
    for (int i = 0; i < 40000 && failures < 10; ++i) {
        const std::string text = randomDecimalText(g);
        bool consumed = false;
        const double expected = reference::decimalByStrtod(text, consumed);
        const double value = parseDecimalText(text);
        const int kind = std::fpclassify(value);
        ++kinds[kind == FP_ZERO ? 0 : kind == FP_SUBNORMAL ? 1 : kind == FP_NORMAL ? 2 : kind == FP_INFINITE ? 3 : 4];
        const reference::DecimalSpan span = reference::decimalSpan(text);
        const std::size_t length = decimalPrefixLength(text);
        const bool prefixAgrees = length == (span.end > span.begin ? span.end : 0) &&
                                  bitsOf(parseDecimalText(std::string_view(text).substr(0, length))) == bitsOf(value);
        if (!consumed || bitsOf(value) != bitsOf(expected) || std::isnan(value) || !prefixAgrees) {
            ++failures;
            ADD_FAILURE() << "text '" << text << "': " << value << " (" << std::hexfloat << value << "), strtod "
                          << expected << std::defaultfloat << ", prefix length " << length;
        }
    }
    // The texts reach every class of result but NaN.
    EXPECT_GT(kinds[0], 2000);  // zeros: underflow, all-zero mantissas
    EXPECT_GT(kinds[1], 2000);  // subnormals
    EXPECT_GT(kinds[2], 20000);
    EXPECT_GT(kinds[3], 2000);  // overflow to infinity
    EXPECT_EQ(kinds[4], 0);
}

// Exact decimal arithmetic on fixed-point digit strings with kFraction
// digits after the point, enough for every double and every midpoint.
constexpr int kFraction = 1075;

std::string fixedDigits(double value) {
    std::string buffer(1500, '\0');
    const int n = std::snprintf(buffer.data(), buffer.size(), "%.*f", kFraction, value);
    buffer.resize(static_cast<std::size_t>(n));
    buffer.erase(buffer.find('.'), 1);
    return buffer;
}

std::string addDigits(std::string a, std::string b) {
    const std::size_t n = std::max(a.size(), b.size()) + 1;
    a.insert(0, n - a.size(), '0');
    b.insert(0, n - b.size(), '0');
    int carry = 0;
    for (std::size_t i = n; i-- > 0;) {
        const int sum = (a[i] - '0') + (b[i] - '0') + carry;
        a[i] = static_cast<char>('0' + sum % 10);
        carry = sum / 10;
    }
    return a;
}

std::string halveDigits(const std::string& a) {
    std::string half(a.size(), '0');
    int rest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int d = rest * 10 + (a[i] - '0');
        half[i] = static_cast<char>('0' + d / 2);
        rest = d % 2;
    }
    return half;  // exact: the last digit of every sum here is even
}

// Significant digits and decimal exponent P of a fixed-point digit string,
// so that its value is 0.DIGITS x 10^P.
struct Scientific {
    std::string digits;
    long point;
};

Scientific scientific(const std::string& fixed) {
    const std::size_t first = fixed.find_first_not_of('0');
    const std::size_t last = fixed.find_last_not_of('0');
    return {fixed.substr(first, last - first + 1),
            static_cast<long>(fixed.size()) - kFraction - static_cast<long>(first)};
}

// 0.DIGITS x 10^P written with the point after a random number of digits
// and the exponent that makes up for it, in any of the exponent spellings.
std::string render(TextGenerator& g, const std::string& sign, const Scientific& s) {
    const std::size_t at = g.below(std::min<std::size_t>(s.digits.size(), 40) + 1);
    std::string text = g.whiteSpace() + sign + s.digits.substr(0, at) + "." + s.digits.substr(at);
    const long exponent = s.point - static_cast<long>(at);
    const bool withExponent = exponent != 0 || g.chance(50);
    if (withExponent) text += g.exponent(exponent);
    return text + g.junk(withExponent);
}

// A positive finite double from all binades, the subnormals, near 1, or an end.
double randomDouble(TextGenerator& g) {
    switch (g.below(10)) {
        case 0: return std::bit_cast<double>(g.next() & 0x000fffffffffffffULL);  // subnormal or 0
        case 1: return std::bit_cast<double>((g.next() & 0x001fffffffffffffULL) | 0x3fe0000000000000ULL);
        case 2: return g.chance(50) ? 0.0 : DBL_MAX;
        default: {
            const double x = std::bit_cast<double>(g.next() & 0x7fffffffffffffffULL);
            return std::isfinite(x) ? x : DBL_MAX;
        }
    }
}

TEST(DecimalRuleProperty, HalfwayTextsRoundToEven) {
    char probe[80];
    std::snprintf(probe, sizeof probe, "%.55f", 0.1);
    if (std::string_view(probe) != "0.1000000000000000055511151231257827021181583404541015625")
        GTEST_SKIP() << "printf does not print exact decimal expansions here";
    TextGenerator g(7);
    int failures = 0;
    for (int i = 0; i < 5000 && failures < 10; ++i) {
        const double below = randomDouble(g);
        const double ulp = below == DBL_MAX ? DBL_MAX - std::nextafter(DBL_MAX, 0.0)
                                            : std::nextafter(below, INFINITY) - below;
        const double above = below == DBL_MAX ? INFINITY : below + ulp;
        // (2 below + ulp) / 2, exactly.
        const std::string fixedBelow = fixedDigits(below);
        const Scientific middle =
            scientific(halveDigits(addDigits(addDigits(fixedBelow, fixedBelow), fixedDigits(ulp))));
        const double even = (bitsOf(below) & 1) == 0 ? below : above;

        const bool negative = g.chance(50);
        const std::string sign = negative ? "-" : g.chance(20) ? "+" : "";
        // Beside the middle by far less than half an ulp, even where the last
        // significant digit stands for tens or more: 20 or more places further.
        Scientific justBelow = middle;
        --justBelow.digits.back();
        justBelow.digits += std::string(20 + g.below(20), '9');
        const Scientific justAbove{middle.digits + std::string(20 + g.below(20), '0') + "1", middle.point};
        const struct { Scientific text; double value; } cases[] = {
            {middle, even}, {justBelow, below}, {justAbove, above}};
        for (const auto& c : cases) {
            const std::string text = render(g, sign, c.text);
            const double expected = negative ? -c.value : c.value;
            const double value = parseDecimalText(text);
            if (bitsOf(value) != bitsOf(expected)) {
                ++failures;
                ADD_FAILURE() << "text '" << text << "': " << std::hexfloat << value << ", expected " << expected
                              << std::defaultfloat;
            }
        }
    }
}

TEST(IntegerRuleProperty, RandomTextsSaturate) {
    TextGenerator g(42);
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    int failures = 0;
    for (int i = 0; i < 20000 && failures < 10; ++i) {
        // Digit counts around the 10 digits of the 32-bit limits, and far beyond.
        const std::size_t count = g.chance(90) ? 1 + g.below(12) : 13 + g.below(60);
        const std::string digits = g.digits(count, g.chance(70));
        const std::string sign = g.sign();
        const std::string text = g.whiteSpace() + sign + std::string(g.chance(10) ? g.below(30) : 0, '0') +
                                 digits + g.junk();
        std::int64_t expected = 0;
        const std::size_t significant = digits.size() - std::min(digits.find_first_not_of('0'), digits.size());
        if (significant > 12) {
            expected = sign == "-" ? kMin : kMax;
        } else {
            expected = std::stoll(digits) * (sign == "-" ? -1 : 1);
            expected = std::clamp(expected, kMin, kMax);
        }
        const std::int32_t value = parseIntegerText(text);
        const std::size_t length = integerPrefixLength(text);
        const std::size_t digitsEnd = text.find_first_not_of("0123456789", text.find_first_of("0123456789"));
        if (value != expected || value != reference::saturatedInteger(text) ||
            length != std::min(digitsEnd, text.size()) || parseIntegerText(std::string_view(text).substr(0, length)) != value) {
            ++failures;
            ADD_FAILURE() << "text '" << text << "': " << value << ", expected " << expected;
        }
    }
}

}  // namespace
}  // namespace pachisim
