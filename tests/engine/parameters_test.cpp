// The number rules and the eight validation rules: tables of text to value
// and of values to the first broken rule with its message.
#include "pachisim/parameters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace pachisim {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DecimalRule, TextToValue) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"3.0", 3}, {"20.0", 20}, {"71.0", 71}, {"0", 0}, {"12", 12}, {"2500", 2500},
        {"", 0},                       // empty
        {" 12", 12}, {"\t\n\v\f\r7", 7},  // the six white-space characters
        {"12abc", 12}, {"3,5", 3}, {"1.5.3", 1.5}, {"3-4", 3}, {"3+4", 3},
        {".5", 0.5}, {"5.", 5}, {"-.5", -0.5}, {"+2.25", 2.25},
        {"2e1", 20}, {"2d1", 20}, {"2E1", 20}, {"2D-1", 0.2}, {"2e+1", 20},
        {"2e", 2}, {"2e+", 2}, {"2ex", 2},  // exponent letter without digits
        {".", 0}, {"+", 0}, {"-", 0}, {"- 5", 0},  // no mantissa digit
        {".e5", 0},
        {"inf", 0}, {"nan", 0}, {"infinity", 0}, {"0x10", 0},
        {"1e999", kInf}, {"-1e999", -kInf}, {"1e-999", 0},
        {"1e99999999999999999999999", kInf},  // exponent beyond any integer type
        {"0.1", 0.1}, {"1.7976931348623157e308", 1.7976931348623157e308},
        {"1.8e308", kInf}, {"4.9406564584124654e-324", 4.9406564584124654e-324},
        {"2e-324", 0},                  // rounds to zero
        {"3e-324", 4.9406564584124654e-324},
        {"000000000000000000000000000001.5", 1.5},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"\xef\xbc\x91\xef\xbc\x92", 0},      // full-width digits
        {"\xe3\x80\x80" "12", 0},             // leading full-width space
        {"1\xef\xbc\x92", 1},                 // a full-width digit ends the number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDecimalText(c.text), c.value);
    }
}

TEST(DecimalRule, SignOfZeroAndNeverNaN) {
    EXPECT_TRUE(std::signbit(parseDecimalText("-0")));
    EXPECT_TRUE(std::signbit(parseDecimalText("-1e-999")));
    EXPECT_FALSE(std::isnan(parseDecimalText("nan")));
}

TEST(DecimalRule, LongMantissaRoundsCorrectly) {
    // 0.1 followed by many zeros and a final 1 is just above 0.1 but nearest to it.
    std::string text = "0.1" + std::string(5000, '0') + "1";
    EXPECT_EQ(parseDecimalText(text), 0.1);
    // Halfway between 1 and the next double, then a tiny bit more: rounds up.
    EXPECT_EQ(parseDecimalText("1.00000000000000011102230246251565404236316680908203125" + std::string(300, '0') + "1"),
              std::nextafter(1.0, 2.0));
    // Leading zeros do not count against the exponent: 1e-301 x 1e310.
    EXPECT_EQ(parseDecimalText("0." + std::string(300, '0') + "1e310"), 1e9);
    EXPECT_EQ(parseDecimalText(std::string(400, '0') + "25e-1"), 2.5);
    // Exactly halfway: ties to even gives 1.
    EXPECT_EQ(parseDecimalText("1.00000000000000011102230246251565404236316680908203125"), 1.0);
}

TEST(IntegerRule, TextToValue) {
    struct Case { const char* text; std::int32_t value; };
    const Case cases[] = {
        {"1", 1}, {"1000", 1000}, {"", 0}, {" +7", 7}, {"-1", -1},
        {"1.9", 1}, {"1e3", 1}, {"12abc", 12}, {"-", 0}, {"x1", 0},
        {"2147483647", 2147483647}, {"2147483648", 2147483647},
        {"99999999999", 2147483647},  // eleven nines saturate
        {"-2147483648", -2147483647 - 1}, {"-2147483649", -2147483647 - 1},
        {"-99999999999999999999999999", -2147483647 - 1},
        {"00000000000000000000000000042", 42},
        {"\xef\xbc\x91", 0},  // full-width one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseIntegerText(c.text), c.value);
    }
}

// The bytes each rule reads; the rest of the text is ignored, so the text
// cut after them reads as the whole text.
TEST(PrefixLength, BytesEachRuleReads) {
    struct Case { const char* text; std::size_t decimal, integer; };
    const Case cases[] = {
        {"2,5", 1, 1}, {"12abc", 2, 2}, {"  7", 3, 3}, {"7 ", 1, 1}, {"", 0, 0},
        {"abc", 0, 0}, {"  ", 0, 0},          // no number: nothing is read
        {"-", 0, 0}, {"+", 0, 0}, {"- 5", 0, 0}, {".", 0, 0}, {".e5", 0, 0},
        {"5.", 2, 1}, {".5", 2, 0}, {"-.5x", 3, 0}, {"1.5.3", 3, 1},
        {"2e1", 3, 1}, {"2D-1", 4, 1}, {"2e", 1, 1}, {"2e+", 1, 1}, {"2ex", 1, 1},  // exponent needs a digit
        {"1e999", 5, 1}, {"0x10", 1, 1}, {"12.5", 4, 2}, {"+7", 2, 2},
        {"\t\n\v\f\r7", 6, 6}, {"\xef\xbc\x91", 0, 0}, {"1\xef\xbc\x92", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string_view text = c.text;
        EXPECT_EQ(decimalPrefixLength(text), c.decimal);
        EXPECT_EQ(integerPrefixLength(text), c.integer);
        const double value = parseDecimalText(text), prefix = parseDecimalText(text.substr(0, c.decimal));
        EXPECT_EQ(value, prefix);
        EXPECT_EQ(std::signbit(value), std::signbit(prefix));
        EXPECT_EQ(parseIntegerText(text), parseIntegerText(text.substr(0, c.integer)));
    }
}

TEST(Parameters, DefaultsParseAndPass) {
    const RunParameters p = parseRunParameters(defaultParameterTexts());
    EXPECT_EQ(p.exchangeRate, 3);
    EXPECT_EQ(p.spinRate, 20);
    EXPECT_EQ(p.ballsPerRound, 71);
    EXPECT_EQ(p.supportBallDelta, 0);
    EXPECT_EQ(p.playHours, 12);
    EXPECT_EQ(p.savedBalls, 2500);
    EXPECT_EQ(p.carryOver, 1);
    EXPECT_EQ(p.dayCount, 1000);
    EXPECT_FALSE(validateRunParameters(p).has_value());
}

// Index of the field that the case changes, its text, and the rule (1-8)
// that fails, or 0 when every rule passes.
struct RuleCase { int field; const char* text; int failingRule; };

TEST(Validation, TextToRule) {
    const RuleCase cases[] = {
        {0, "", 1}, {1, "", 2}, {2, "", 0}, {3, "", 0}, {4, "", 5}, {5, "", 0}, {6, "", 0}, {7, "", 8},
        {1, "15", 2}, {1, "15.5", 0}, {1, "15.000000000000001", 0},
        {0, "4", 0}, {0, "4.01", 1}, {0, "0", 1}, {0, "-0", 1}, {0, "0.0001", 0},
        {4, "20", 0}, {4, "0", 5}, {4, "20.0000001", 5},
        {2, "0", 0}, {2, "200", 0}, {2, "200.5", 3}, {2, "-0.1", 3},
        {3, "-10", 0}, {3, "10", 0}, {3, "10.5", 4}, {3, "-10.5", 4},
        {5, "2.5", 0}, {5, "-1", 6}, {5, "-0", 0},
        {6, "1.9", 0}, {6, "2", 7}, {6, "-1", 7}, {6, "0", 0},
        {7, "1000", 0}, {7, "0", 8}, {7, "1001", 8}, {7, "1e3", 0}, {7, "99999999999", 8},
        {1, "\xef\xbc\x92\xef\xbc\x90", 2},  // full-width spin rate reads 0
        {5, "\xef\xbc\x92\xef\xbc\x90", 0},  // full-width saved balls read 0 and pass
        // Infinities: +inf passes rules 2 and 6 only; -inf fails all six.
        {0, "1e999", 1}, {1, "1e999", 0}, {2, "1e999", 3}, {3, "1e999", 4}, {4, "1e999", 5}, {5, "1e999", 0},
        {0, "-1e999", 1}, {1, "-1e999", 2}, {2, "-1e999", 3}, {3, "-1e999", 4}, {4, "-1e999", 5}, {5, "-1e999", 6},
        {0, "1e-999", 1}, {2, "1e-999", 0},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + ": '" + c.text + "'");
        ParameterTexts texts = defaultParameterTexts();
        texts.texts[c.field] = c.text;
        const auto rule = firstFailingRule(parseRunParameters(texts));
        EXPECT_EQ(rule ? *rule + 1 : 0, c.failingRule);
        const auto message = validateRunParameters(parseRunParameters(texts));
        EXPECT_EQ(message.has_value(), c.failingRule != 0);
        if (message && c.failingRule) {
            EXPECT_EQ(*message, ruleMessage(c.failingRule - 1));
        }
    }
}

TEST(Validation, ExactMessages) {
    const char* expected[] = {
        "換金率：0<換金率≦4の数字を半角で入れてください",
        "回転率：１５より大きい数字を半角で入力してください",
        "大当出玉：０～２００の間の数字を半角で入力してください",
        "時短増減：－１０～１０の間の数字を半角で入力してください",
        "打つ時間：０～２０の間の数字を半角で入力してください",
        "貯玉：０以上の整数を半角で入力してください",
        "持ち越し：０か１を半角で入力してください",
        "日数：１～１０００の整数を半角で入力してください",
    };
    for (int i = 0; i < 8; ++i) EXPECT_EQ(ruleMessage(i), expected[i]);
}

TEST(Validation, OnlyTheFirstFailingRuleIsReported) {
    ParameterTexts texts = defaultParameterTexts();
    texts[Condition::ExchangeRate] = std::string("5");
    texts[Condition::DayCount] = std::string("0");
    EXPECT_EQ(validateRunParameters(parseRunParameters(texts)), ruleMessage(0));
    texts[Condition::ExchangeRate] = std::string("3");
    EXPECT_EQ(validateRunParameters(parseRunParameters(texts)), ruleMessage(7));
}

}  // namespace
}  // namespace pachisim
