// Reference readings of the two number rules, written apart from the
// engine's parser so that each can check the other. The decimal rule's
// accepted prefix is found by a small automaton (longest match), rewritten
// to C syntax and read by strtod; the integer rule is checked by counting
// significant digits. Callers run in the "C" locale, which every program
// has until it calls setlocale.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pachisim::reference {

// The space character and the controls tab to carriage return (0x09-0x0D).
constexpr bool isRuleSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Where the decimal number at the start of `text` lies: it begins after
// the white space and ends at the last accepting state of the automaton
// (longest match); begin == end when there is none.
struct DecimalSpan {
    std::size_t begin = 0, end = 0;
};

inline DecimalSpan decimalSpan(std::string_view text) {
    // States of the automaton; the accepting ones end a complete number.
    enum State { Start, Signed, Whole, LonePoint, Fraction, ExpLetter, ExpSign, ExpDigits, Dead };
    constexpr bool accepting[] = {false, false, true, false, true, false, false, true, false};

    const auto step = [](State s, char c) -> State {
        const bool digit = isAsciiDigit(c);
        const bool sign = c == '+' || c == '-';
        const bool point = c == '.';
        const bool letter = c == 'e' || c == 'E' || c == 'd' || c == 'D';
        switch (s) {
            case Start: return sign ? Signed : digit ? Whole : point ? LonePoint : Dead;
            case Signed: return digit ? Whole : point ? LonePoint : Dead;
            case Whole: return digit ? Whole : point ? Fraction : letter ? ExpLetter : Dead;
            case LonePoint: return digit ? Fraction : Dead;
            case Fraction: return digit ? Fraction : letter ? ExpLetter : Dead;
            case ExpLetter: return sign ? ExpSign : digit ? ExpDigits : Dead;
            case ExpSign: return digit ? ExpDigits : Dead;
            case ExpDigits: return digit ? ExpDigits : Dead;
            case Dead: break;
        }
        return Dead;
    };

    DecimalSpan span;
    while (span.begin < text.size() && isRuleSpace(text[span.begin])) ++span.begin;
    span.end = span.begin;  // no number until a state accepts
    State state = Start;
    for (std::size_t i = span.begin; i < text.size() && state != Dead; ++i) {
        state = step(state, text[i]);
        if (state != Dead && accepting[state]) span.end = i + 1;
    }
    return span;
}

// The decimal number at the start of `text` (after white space) in C
// syntax, every exponent letter written 'e'; empty when there is none.
inline std::string decimalPrefixInC(std::string_view text) {
    const DecimalSpan span = decimalSpan(text);
    std::string c(text.substr(span.begin, span.end - span.begin));
    for (char& ch : c)
        if (ch == 'd' || ch == 'D') ch = 'e';
    return c;
}

// The double nearest to the decimal number at the start of `text`, read by
// strtod; 0 when there is none. Sets `consumed` to whether strtod read the
// whole rewritten prefix, which it always should.
inline double decimalByStrtod(std::string_view text, bool& consumed) {
    const std::string c = decimalPrefixInC(text);
    consumed = true;
    if (c.empty()) return 0.0;
    char* end = nullptr;
    const double value = std::strtod(c.c_str(), &end);
    consumed = end == c.c_str() + c.size();
    return value;
}

// The integer rule: the leading signed digits, saturated to 32 bits.
inline std::int32_t saturatedInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isRuleSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    while (i < text.size() && text[i] == '0') ++i;  // leading zeros carry no value
    std::size_t end = i;
    while (end < text.size() && isAsciiDigit(text[end])) ++end;
    const std::string_view significant = text.substr(i, end - i);
    constexpr std::int64_t kMax = 2147483647;
    constexpr std::int64_t kMin = -kMax - 1;
    // Eleven or more significant digits are beyond 32 bits whatever they are.
    if (significant.size() > 10) return static_cast<std::int32_t>(negative ? kMin : kMax);
    std::int64_t value = 0;
    for (char digit : significant) value = value * 10 + (digit - '0');
    if (negative) value = -value;
    if (value > kMax) value = kMax;
    if (value < kMin) value = kMin;
    return static_cast<std::int32_t>(value);
}

}  // namespace pachisim::reference
