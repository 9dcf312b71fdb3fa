// Number texts: the shortest round-trip text is exactly what std::to_chars
// writes (checked on many doubles of every kind) but for a negative zero,
// fixed decimals round to nearest, thousands separators, column widths of
// wide characters, and edge values as every renderer writes them.
#include "pachisim/render/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "pachisim/render/json.hpp"

namespace pachisim::render {
namespace {

std::string toChars(double value) {
    char buffer[64];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string toCharsFixed(double value, int decimals) {
    char buffer[400];
    return std::string(buffer,
                       std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr);
}

TEST(FormatNumber, EdgeValuesAsToChars) {
    const double values[] = {0.1, 0.0001, 0.001, 1e-5, 1e15, 1e16, 1e20, 1e21, 1e22, 1e23, 123456789012345680.0,
                             1152921504606846976.0, 9007199254740993.0, 5e-324, 2.2250738585072014e-308,
                             std::numeric_limits<double>::max(), 1e100, 1.5e-100, 12097.5, -3429.5, 17.735,
                             100, 1000000, 4032.5, 0.3, 2.0 / 3.0};
    for (double v : values) {
        EXPECT_EQ(formatNumber(v), toChars(v)) << toChars(v);
        EXPECT_EQ(formatNumber(-v), toChars(-v)) << toChars(-v);
    }
    EXPECT_EQ(formatNumber(0.0), "0");
    EXPECT_EQ(formatNumber(-0.0), "0");  // to_chars writes "-0"
    EXPECT_EQ(formatNumber(INFINITY), "inf");
    EXPECT_EQ(formatNumber(-INFINITY), "-inf");
}

// Random bit patterns cover every binade; random small decimals cover what
// the programs print most.
TEST(FormatNumber, RandomDoublesAsToChars) {
    std::mt19937_64 g(20261218);
    for (int i = 0; i < 200000; ++i) {
        double v = std::bit_cast<double>(g());
        if (i % 2 == 1) v = static_cast<double>(static_cast<std::int64_t>(g() % 20000001) - 10000000) / 8;
        if (!std::isfinite(v) || v == 0) continue;
        ASSERT_EQ(formatNumber(v), toChars(v));
    }
}

TEST(FormatFixed, RoundsWithoutNegativeZero) {
    EXPECT_EQ(formatFixed(-0.04, 1), "0.0");
    EXPECT_EQ(formatFixed(-0.06, 1), "-0.1");
    EXPECT_EQ(formatFixed(2.5, 0), "2");  // to nearest, ties to even
    EXPECT_EQ(formatFixed(17.4856, 3), "17.486");
    std::mt19937_64 g(7);
    for (int i = 0; i < 20000; ++i) {
        const double v = static_cast<double>(static_cast<std::int64_t>(g() % 2000001) - 1000000) / 64;
        const int decimals = static_cast<int>(g() % 4);
        std::string expected = toCharsFixed(v, decimals);
        if (expected.front() == '-' && expected.find_first_not_of("-0.") == std::string::npos) expected.erase(0, 1);
        ASSERT_EQ(formatFixed(v, decimals), expected) << v;
    }
    EXPECT_EQ(formatFixed(999999999999999.9, 1), toCharsFixed(999999999999999.9, 1));
    EXPECT_EQ(formatFixed(1e300, 0), "1e+300");  // from 1e15 up in scientific notation
}

TEST(GroupedNumber, ThousandsSeparators) {
    EXPECT_EQ(groupedNumber(1234567, 0), "1,234,567");
    EXPECT_EQ(groupedNumber(-1234.5, 1), "-1,234.5");
    EXPECT_EQ(groupedNumber(-100000, 0), "-100,000");
    EXPECT_EQ(groupedNumber(999, 0), "999");
    EXPECT_EQ(groupedNumber(-0.4, 0), "0");
    EXPECT_EQ(groupedNumber(16.5, 1), "16.5");
}

TEST(DisplayWidth, WideCharactersTakeTwoColumns) {
    EXPECT_EQ(displayWidth("abc"), 3u);
    EXPECT_EQ(displayWidth("回転率"), 6u);
    EXPECT_EQ(displayWidth("０:無 １:有"), 11u);
    // The progress bar's texts are measured by the same routine.
    EXPECT_EQ(displayWidth(""), 0u);
    EXPECT_EQ(displayWidth("10/40 runs"), 10u);
    EXPECT_EQ(displayWidth("残り 0:15"), 9u);
    EXPECT_EQ(displayWidth("回／千円"), 8u);  // the full-width slash too
    EXPECT_EQ(displayWidth("±é"), 2u);        // narrow, though two bytes each
    EXPECT_EQ(displayWidth("\xff"), 1u);       // a byte that is not UTF-8: one column
    EXPECT_EQ(displayWidth("\xe5\x86"), 2u);   // a cut-off character: a column a byte
    EXPECT_EQ(displayWidth("円\x80" "a"), 4u);
    EXPECT_EQ(padLeft("円", 4), "  円");
    EXPECT_EQ(padRight("円", 4), "円  ");
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EdgeValues, TextCsvAndJson) {
    // shortest: formatNumber (CSV); readable: readableNumber (text); fixed1: formatFixed with one decimal.
    struct Case { double value; const char* shortest; const char* readable; const char* fixed1; const char* json; };
    const Case cases[] = {
        {-0.0, "0", "0", "0.0", "0.0"},  // a negative zero shows as 0
        {0.0, "0", "0", "0.0", "0.0"},
        {kInf, "inf", "inf", "inf", "\"Infinity\""},
        {-kInf, "-inf", "-inf", "-inf", "\"-Infinity\""},
        {kNaN, "nan", "nan", "nan", "null"},
        {-kNaN, "nan", "nan", "nan", "null"},
        {-3.75e301, "-3.75e+301", "-3.75e+301", "-3.75e+301", "-3.75e+301"},  // not 302 digits
        {1.2345678901234567e20, "123456789012345667584", "1.23457e+20", "1.23457e+20", "1.2345678901234567e+20"},
        {1e15, "1e+15", "1e+15", "1e+15", "1e+15"},  // from here on scientific
        {999999999999999.9, "999999999999999.9", "999999999999999.9", "999999999999999.9", "999999999999999.9"},
        {-1234.56, "-1234.56", "-1234.56", "-1234.6", "-1234.56"},
        {4.9406564584124654e-324, "5e-324", "5e-324", "0.0", "5e-324"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortest);
        EXPECT_EQ(formatNumber(c.value), c.shortest);
        EXPECT_EQ(readableNumber(c.value), c.readable);
        EXPECT_EQ(formatFixed(c.value, 1), c.fixed1);
        EXPECT_EQ(jsonNumber(c.value).dump(), c.json);
        // A double set into a document without jsonNumber is written by the same rule, at any depth.
        EXPECT_EQ(jsonText(nlohmann::ordered_json{{"a", {c.value}}}, -1), std::string("{\"a\":[") + c.json + "]}");
    }
    EXPECT_EQ(groupedNumber(-3.75e301, 0), "-3.75e+301");
    EXPECT_EQ(groupedNumber(-0.0, 0), "0");
}

// A text in a document holds no control character raw, and reads back as it was given.
TEST(Json, ControlCharactersAreEscapes) {
    struct Case { std::string text; const char* written; };
    const Case cases[] = {
        {"a\x01" "b", "\"a\\u0001b\""},        // C0, as the dump writes it
        {"38\x7f", "\"38\\u007f\""},        // DEL
        {"\xc2\x85|\xc2\x9f", "\"\\u0085|\\u009f\""},  // C1
        {"\xc2\xa0\xc2\x7f", "\"\xc2\xa0\xef\xbf\xbd\\u007f\""},  // U+00A0 stays; a broken sequence is U+FFFD
        {"回転率\xcd\xa0", "\"回転率\xcd\xa0\""},  // other characters as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string text = jsonText(nlohmann::ordered_json(c.text), -1);
        EXPECT_EQ(text, c.written);
        if (text.find("\xef\xbf\xbd") == std::string::npos) {
            EXPECT_EQ(nlohmann::json::parse(text).get<std::string>(), c.text);
        }
    }
}

}  // namespace
}  // namespace pachisim::render
