// Edge values as every renderer writes them: infinities, NaN, either zero
// and magnitudes too long to print in full, in text, CSV and JSON.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"

namespace pachisim::render {
namespace {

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
    }
    EXPECT_EQ(groupedNumber(-3.75e301, 0), "-3.75e+301");
    EXPECT_EQ(groupedNumber(-0.0, 0), "0");
}

}  // namespace
}  // namespace pachisim::render
