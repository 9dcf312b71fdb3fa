// Parsing the eight field texts and validating the values they give.

#include "pachisim/parameters.hpp"

#include "pachisim/fields.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

#include <fast_float/fast_float.h>

namespace pachisim {
namespace {

// Turns the texts of the fields into RunParameters and checks the values in a separate step.
// Parsing reads the number at the start of a text, ignores what follows and reports no failure: a
// text without a number gives 0. The prefix-length functions walk the same grammar and return how
// far the number reaches, which tells a typed 0 from no number. Validation returns the index of
// the first broken rule, and that index also selects the message.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
// ASCII digits only, whatever the locale; a full-width digit ends the number.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns text.size() when only blanks are left, so callers test the index before they read a
// character.
std::size_t skipSpace(std::string_view text, std::size_t i) {
    while (i < text.size() && isSpace(text[i])) ++i;
    return i;
}

// Indexed by the rule numbers of firstFailingRule, so the two must keep the same order.
constexpr std::string_view kMessages[8] = {
    "換金率：0<換金率≦4の数字を半角で入れてください",
    "回転率：１５より大きい数字を半角で入力してください",
    "大当出玉：０～２００の間の数字を半角で入力してください",
    "時短増減：－１０～１０の間の数字を半角で入力してください",
    "打つ時間：０～２０の間の数字を半角で入力してください",
    "貯玉：０以上の整数を半角で入力してください",
    "持ち越し：０か１を半角で入力してください",
    "日数：１～１０００の整数を半角で入力してください",
};

// Any decimal exponent beyond this magnitude is infinity or zero for
// every mantissa, so exponents saturate here instead of overflowing.
constexpr std::int64_t kExponentLimit = 1'000'000'000;

}  // namespace

// Only the texts come from conditionFields; the machine stays as ParameterTexts initialises it.
ParameterTexts defaultParameterTexts() {
    ParameterTexts texts;
    for (std::size_t i = 0; i < conditionCount; ++i) texts.texts[i] = std::string(conditionFields[i].defaultText);
    return texts;
}

// Reads blanks, a sign, digits with an optional point, then an optional exponent: "1.5e3abc" gives
// 1500, "abc" gives 0.
double parseDecimalText(std::string_view text) {
    std::size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t intStart = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    const std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j;
        fracDigits = text.substr(i + 1, j - i - 1);
        if (!intDigits.empty() || !fracDigits.empty()) i = j;
    }
    if (intDigits.empty() && fracDigits.empty()) return 0.0;

    // Optional exponent: a letter, an optional sign and at least one digit.
    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            expNegative = text[j] == '-';
            ++j;
        }
        // Without a digit after the letter and sign the exponent is left at 0, so "5e+" is 5.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) {
                // The test comes before the multiplication, so the exponent stays below 10^10 and
                // cannot overflow, while the remaining digits are still skipped.
                if (exponent < kExponentLimit) exponent = exponent * 10 + (text[j] - '0');
                ++j;
            }
            if (expNegative) exponent = -exponent;
        }
    }

    // Rewrite as 0.DIGITS e POINT with leading zeros dropped, so that the
    // converter only ever sees a short exponent.
    std::string digits;
    digits.reserve(intDigits.size() + fracDigits.size());
    digits.append(intDigits);
    digits.append(fracDigits);
    std::size_t leadingZeros = 0;
    while (leadingZeros < digits.size() && digits[leadingZeros] == '0') ++leadingZeros;
    const double zero = negative ? -0.0 : 0.0;
    // This has to come before the range test on the exponent, or "0e999" would become infinity.
    // The sign of a zero is kept.
    if (leadingZeros == digits.size()) return zero;
    const double infinity = negative ? -std::numeric_limits<double>::infinity()
                                     : std::numeric_limits<double>::infinity();

    // The value is 0.D' x 10^point, with 0.1 <= 0.D' < 1.
    const std::int64_t point = exponent + static_cast<std::int64_t>(intDigits.size()) -
                               static_cast<std::int64_t>(leadingZeros);
    // For "0.00125e2" the digits are 000125 with three leading zeros, so point is 2 + 1 - 3 = 0
    // and the value 0.125. Doubles end near 10^308 and 10^-324, so 400 either way is beyond them
    // however many digits there are.
    if (point > 400) return infinity;
    if (point < -400) return zero;

    // Built without a sign, which is put back on the result.
    std::string normal = "0.";
    normal.append(digits, leadingZeros, std::string::npos);
    normal += 'e';
    normal += std::to_string(point);

    // fast_float rounds correctly on every platform; beyond the range of
    // doubles it gives infinity or zero (or the nearest subnormal) itself.
    double value = 0;
    const auto result = fast_float::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (result.ec != std::errc()) return zero;  // not reached: the text is always well formed
    return negative ? -value : value;
}

// Stops at the first character that is not a digit, so "12.9" gives 12, and limits the value to
// the range of std::int32_t.
std::int32_t parseIntegerText(std::string_view text) {
    std::size_t i = skipSpace(text, 0);
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulate the magnitude, stopping growth once it is past the range.
    constexpr std::int64_t kCap = std::int64_t{1} << 32;
    std::int64_t magnitude = 0;
    while (i < text.size() && isDigit(text[i])) {
        // Growth stops at 2^32 or above, already outside the 32-bit range, so a long run of digits
        // still ends at the right limit without overflowing 64 bits.
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
        ++i;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The length counts leading blanks and the sign, and is 0 when there is no number. " 1.5e+x" gives
// 4, since an exponent without digits is not part of the number.
std::size_t decimalPrefixLength(std::string_view text) {
    std::size_t i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t mantissa = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    bool digits = i > mantissa;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) ++j;
        // A digit on either side of the point is enough: "5." and ".5" both give 2, "." gives 0.
        digits = digits || j > i + 1;
        i = j;
    }
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// As decimalPrefixLength, for whole numbers: "  -7kg" gives 4, and a sign alone gives 0.
std::size_t integerPrefixLength(std::string_view text) {
    std::size_t i = skipSpace(text, 0);
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    return i > digits ? i : 0;
}

RunParameters parseRunParameters(const ParameterTexts& texts) {
    using enum Condition;
    return RunParameters{
        .exchangeRate = parseDecimalText(texts[ExchangeRate]),
        .spinRate = parseDecimalText(texts[SpinRate]),
        .ballsPerRound = parseDecimalText(texts[BallsPerRound]),
        .supportBallDelta = parseDecimalText(texts[SupportBallDelta]),
        .playHours = parseDecimalText(texts[PlayHours]),
        .savedBalls = parseDecimalText(texts[SavedBalls]),
        .carryOver = parseIntegerText(texts[CarryOver]),
        .dayCount = parseIntegerText(texts[DayCount]),
        .machine = texts.machine,
    };
}

// Each rule is a negated acceptance test, so a NaN fails it too. A 0 from a text without a number
// breaks rules 0, 1, 4 and 7 but passes the others.
std::optional<int> firstFailingRule(const RunParameters& p) {
    if (!(p.exchangeRate > 0 && p.exchangeRate <= 4)) return 0;
    if (!(p.spinRate > 15)) return 1;
    if (!(p.ballsPerRound >= 0 && p.ballsPerRound <= 200)) return 2;
    if (!(p.supportBallDelta >= -10 && p.supportBallDelta <= 10)) return 3;
    if (!(p.playHours > 0 && p.playHours <= 20)) return 4;
    if (!(p.savedBalls >= 0)) return 5;
    if (!(p.carryOver >= 0 && p.carryOver <= 1)) return 6;
    if (!(p.dayCount >= 1 && p.dayCount <= 1000)) return 7;
    return std::nullopt;
}

// The index must be from 0 to 7; it is not checked here.
std::string_view ruleMessage(int index) { return kMessages[index]; }

std::optional<std::string_view> validateRunParameters(const RunParameters& parameters) {
    // This tests whether a rule is present, not its number, so rule 0 is reported as well. The
    // returned view refers to a string literal and stays valid.
    if (const auto rule = firstFailingRule(parameters)) return kMessages[*rule];
    return std::nullopt;
}

}  // namespace pachisim
