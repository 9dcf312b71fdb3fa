// Run parameters: the eight texts a player types, the rules that turn them
// into numbers, and the eight validation rules with their messages.
// Texts are bytes; messages are UTF-8. Nothing here fails or throws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pachisim {

struct Machine;

inline constexpr std::size_t conditionCount = 8;
// The first six conditions are decimals (the decimal rule); the last two integers.
inline constexpr std::size_t decimalConditionCount = 6;

// The conditions in field order (their catalogue is fields.hpp), for code that names one.
enum class Condition : std::uint8_t {
    ExchangeRate, SpinRate, BallsPerRound, SupportBallDelta, PlayHours, SavedBalls, CarryOver, DayCount
};

constexpr std::size_t indexOf(Condition c) { return static_cast<std::size_t>(c); }

// The eight field texts in field order: exchange rate, spin rate, balls per
// round, support ball delta, play hours, saved balls, carry-over, day count.
struct ParameterTexts {
    std::array<std::string, conditionCount> texts;
    const Machine* machine = nullptr;  // the machine played (none: ミラクシオ), as RunParameters::machine

    // The text of condition `c`, by name.
    std::string& operator[](Condition c) { return texts[indexOf(c)]; }
    const std::string& operator[](Condition c) const { return texts[indexOf(c)]; }
};

// The eight validated inputs of one run, and the machine it is played on.
struct RunParameters {
    double exchangeRate = 0;      // yen per ball, (0, 4]
    double spinRate = 0;          // spins per 1000 yen, > 15, may be +inf
    double ballsPerRound = 0;     // balls per jackpot round, [0, 200]
    double supportBallDelta = 0;  // balls per supported spin, [-10, 10]
    double playHours = 0;         // hours a day, (0, 20]
    double savedBalls = 0;        // saved balls each day, >= 0, may be +inf
    std::int32_t carryOver = 0;   // 1: a running chain is played out at closing
    std::int32_t dayCount = 0;    // days, [1, 1000]
    // The machine played, which outlives every run of these parameters;
    // none is ミラクシオ (machine_description.hpp).
    const Machine* machine = nullptr;

    friend bool operator==(const RunParameters&, const RunParameters&) = default;
};

// The form's initial texts, which are the program's defaults.
ParameterTexts defaultParameterTexts();

// Decimal rule: the double nearest to the leading decimal number of `text`
// (sign, digits, '.', exponent letter e/E/d/D); 0 when there is none.
double parseDecimalText(std::string_view text);

// Integer rule: the leading signed decimal integer of `text`, saturated to
// the 32-bit signed range; 0 when there is none.
std::int32_t parseIntegerText(std::string_view text);

// How many bytes of `text` the decimal rule reads: the leading white space
// and the number (sign, digits, point, and an exponent only when it has a
// digit); 0 when there is no number. The rest of the text is ignored, so
// parseDecimalText(text.substr(0, n)) is parseDecimalText(text).
std::size_t decimalPrefixLength(std::string_view text);

// How many bytes of `text` the integer rule reads: the leading white space,
// sign and digits; 0 when there is no digit.
std::size_t integerPrefixLength(std::string_view text);

// Applies the decimal rule to texts 1-6 and the integer rule to texts 7-8;
// the machine goes along.
RunParameters parseRunParameters(const ParameterTexts& texts);

// The message (UTF-8) of the first rule that `parameters` fail, or none.
std::optional<std::string_view> validateRunParameters(const RunParameters& parameters);

// Index (0-7) of the first rule that fails, or none; same order as above.
std::optional<int> firstFailingRule(const RunParameters& parameters);

// The message (UTF-8) of rule `index` (0-7).
std::string_view ruleMessage(int index);

}  // namespace pachisim
