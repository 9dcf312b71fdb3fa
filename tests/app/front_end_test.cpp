// The window-free pieces of the Windows front end: placement from the metrics,
// figures as text, the form's texts from the catalogue, UTF-16 conversions.
#include "front_end.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "pachisim/fields.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::app {
namespace {

// The window is a 480 by 400 client area plus the frame, and its corner is half the screen minus
// half the window, each half truncated by itself. For 1024 by 768 the height is 400 + 25 = 425, so
// the top is 384 - 212 = 172; halving the difference 343 in one step would give 171.
TEST(PlaceMainWindow, ClientAreaPlusFrameCentredByIntegerHalves) {
    struct Case { int cxScreen, cyScreen; WindowPlacement expected; };
    const Case cases[] = {
        {1024, 768, {269, 172, 486, 425}},
        {400, 300, {-43, -62, 486, 425}},  // smaller than the window: not clamped
        {1025, 769, {269, 172, 486, 425}},  // odd halves drop the remainder
        {1920, 1080, {717, 328, 486, 425}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cxScreen);
        // The first three metrics add to the width (480 + 6 = 486) and the next four to the height
        // (400 + 2 + 1 + 3 + 19 = 425).
        FrameMetrics metrics{2, 1, 3, 2, 1, 3, 19, c.cxScreen, c.cyScreen};
        EXPECT_EQ(placeMainWindow(metrics), c.expected);
    }
}

// Distinct metrics make a skipped, doubled or misplaced one change the size: 480 + 10 + 20 + 30 =
// 540 and 400 + 1 + 2 + 3 + 4 = 410. The second case has a screen of 0 by 0, so the corner is
// minus the truncated half of 481 and of 401.
TEST(PlaceMainWindow, EachMetricAddedOnce) {
    FrameMetrics metrics{10, 20, 30, 1, 2, 3, 4, 1000, 1000};
    EXPECT_EQ(placeMainWindow(metrics), (WindowPlacement{500 - 270, 500 - 205, 540, 410}));
    FrameMetrics odd{0, 0, 1, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(placeMainWindow(odd), (WindowPlacement{-240, -200, 481, 401}));
}

// The smallest 32-bit value is a case of its own because its magnitude does not fit in the type,
// so negating it before writing the digits would overflow.
TEST(FormatFigure, SignedDecimalWithoutPaddingOrGrouping) {
    struct Case { std::int32_t value; const char16_t* text; };
    const Case cases[] = {
        {0, u"0"},
        {7, u"7"},
        {-37, u"-37"},
        {100059, u"100059"},
        {-23390, u"-23390"},
        {1000000, u"1000000"},
        {std::numeric_limits<std::int32_t>::max(), u"2147483647"},
        {std::numeric_limits<std::int32_t>::min(), u"-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(formatFigure(c.value), c.text);
    }
}

TEST(FiguresInFieldOrder, DisplayOrderOfTheResults) {
    // Six different values, so that two swapped figures cannot go unnoticed.
    const RunResults results{35, 1905, 100059, 17953, 80000, -9821};
    EXPECT_EQ(figuresInOrder(results), (std::array<std::int32_t, 6>{35, 1905, 100059, 17953, 80000, -9821}));
}

// An unpaired surrogate becomes U+FFFD, the bytes ef bf bd. Some expected literals are split in
// two because a hex escape would otherwise take the digits after it as part of itself.
TEST(EngineTextFromField, AsciiKeptOtherUnitsAsUtf8) {
    struct Case { std::u16string field; std::string text; };
    const Case cases[] = {
        {u"", ""},
        {u"3.0", "3.0"},
        {u" -1.5e+3 \t", " -1.5e+3 \t"},
        {u"\u007f~", "\x7f~"},
        {u"１２", "\xef\xbc\x91\xef\xbc\x92"},             // full-width digits
        {u"\u3000" u"12", "\xe3\x80\x80" "12"},            // full-width space
        {u"1\u00e9", "1\xc3\xa9"},                         // two-byte form
        {u"\U0001F600", "\xf0\x9f\x98\x80"},               // surrogate pair
        {std::u16string(1, char16_t{0xD800}) + u"5", "\xef\xbf\xbd" "5"},  // lone high surrogate
        {std::u16string(1, char16_t{0xDC00}), "\xef\xbf\xbd"},            // lone low surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engineTextFromField(c.field), c.text);
    }
}

TEST(EngineTextFromField, EveryNonAsciiUnitEndsANumber) {
    // Whatever follows the digits, no byte of a non-ASCII unit continues them.
    for (char32_t unit = 0x80; unit <= 0xFFFF; ++unit) {
        const std::u16string field = u"12" + std::u16string(1, static_cast<char16_t>(unit)) + u"5";
        const std::string text = engineTextFromField(field);
        // Were the unit dropped in the conversion, the digits would join and read as 125.
        ASSERT_EQ(parseDecimalText(text), 12) << static_cast<unsigned>(unit);
        ASSERT_EQ(parseIntegerText(text), 12) << static_cast<unsigned>(unit);
    }
}

TEST(ParameterTextsFromFields, FieldOrderIntoTheEngine) {
    // Each text shows how its field is read: full-width digits give 0, "71abc" stops at the
    // letters, and the last two fields are whole numbers, so "1.9" and "1e3" both read as 1 while
    // "2.5" keeps its fraction. Parsing does not reject a value here, not even the spin rate of 0.
    const std::array<std::u16string, 8> fields = {u"3.0", u"２０", u"71abc", u" 0", u"12", u"2.5", u"1.9", u"1e3"};
    const RunParameters parameters = parseRunParameters(parameterTextsFromFields(fields));
    EXPECT_EQ(parameters.exchangeRate, 3);
    EXPECT_EQ(parameters.spinRate, 0);
    EXPECT_EQ(parameters.ballsPerRound, 71);
    EXPECT_EQ(parameters.supportBallDelta, 0);
    EXPECT_EQ(parameters.playHours, 12);
    EXPECT_EQ(parameters.savedBalls, 2.5);
    EXPECT_EQ(parameters.carryOver, 1);
    EXPECT_EQ(parameters.dayCount, 1);
}

// The texts the form is built with: the window's initial field texts and
// its 28 labels, all taken from the catalogue.
TEST(FormTexts, InitialFieldTextsAreTheEngineDefaults) {
    std::array<std::u16string, 8> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) fields[i] = initialFieldText(i);
    EXPECT_EQ(fields, (std::array<std::u16string, 8>{u"3.0", u"20.0", u"71.0", u"0", u"12", u"2500", u"1", u"1000"}));
    // Converting the untouched form gives the default texts exactly, so the notation, such as
    // "3.0", has to match and not just the number.
    EXPECT_EQ(parameterTextsFromFields(fields).texts, defaultParameterTexts().texts);
}

// Even indices are names and odd ones the units that follow them: 0 to 15 belong to the eight
// input fields, 16 to 27 to the six results.
TEST(FormTexts, LabelsAreNamesThenUnits) {
    const std::u16string expected[28] = {
        u"換金率", u"円", u"回転率", u"回／千円", u"大当出玉", u"玉／１Ｒ", u"時短増減", u"玉／回転",
        u"打つ時間", u"時間", u"貯玉", u"玉使用", u"持ち越し", u"０:無 １:有", u"日数", u"日",
        u"最大連チャン", u"回", u"平均出玉", u"玉", u"最高勝ち額", u"円", u"平均投資", u"円",
        u"最大投資", u"円", u"平均収支", u"円",
    };
    for (std::size_t i = 0; i < 28; ++i) EXPECT_EQ(labelText(i), expected[i]) << i;
}

// Malformed input gives one U+FFFD for each bad byte, not one for each sequence: the cut
// "\xe3\x81" gives two and the encoded surrogate three. Decoding goes on at the next byte, so the
// "b" after a stray byte is kept.
TEST(Utf16FromUtf8, EngineMessagesAndMalformedBytes) {
    struct Case { std::string text; std::u16string expected; };
    const Case cases[] = {
        {"", u""},
        {"OK 1<2", u"OK 1<2"},
        {"換金率：0<換金率≦4の数字を半角で入れてください", u"換金率：0<換金率≦4の数字を半角で入れてください"},
        {"時短増減：－１０～１０", u"時短増減：－１０～１０"},
        {"\xc3\xa9\xf0\x9f\x98\x80", u"\u00e9\U0001F600"},
        {"a\x80" "b", u"a\uFFFDb"},               // stray continuation byte
        {"\xe3\x81", u"\uFFFD\uFFFD"},            // cut short
        {"\xc0\xaf", u"\uFFFD\uFFFD"},            // overlong form
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf16FromUtf8(c.text), c.expected);
    }
}

TEST(Utf16FromUtf8, EveryRuleMessageRoundTrips) {
    for (int rule = 0; rule < 8; ++rule) {
        const std::string_view message = ruleMessage(rule);
        const std::u16string wide = utf16FromUtf8(message);
        EXPECT_EQ(wide.find(u'\uFFFD'), std::u16string::npos) << rule;
        // Coming back to the same bytes shows that nothing was lost on the way to UTF-16, which
        // the search for U+FFFD alone would not show.
        EXPECT_EQ(engineTextFromField(wide), message) << rule;
    }
}

}  // namespace
}  // namespace pachisim::app
