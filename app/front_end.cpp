// Placement, figure formatting, the form's texts from the catalogue and text
// conversion of the front end.

#include "front_end.hpp"

#include <cstddef>

#include "pachisim/fields.hpp"

namespace pachisim::app {
namespace {

// Every function here works on its arguments and the constant field catalogue, so the results can
// be checked without a window. Text crosses between UTF-16 and UTF-8 one code point at a time: a
// decoding loop validates the input, then hands each code point to one of the two append helpers.
// Those helpers check nothing themselves. Ill-formed input never stops a conversion; it leaves a
// replacement character and decoding goes on behind it.
constexpr char32_t kReplacement = 0xFFFD;

// The caller must pass a Unicode scalar value, as surrogates would be encoded like any other
// three-byte value. U+5186 takes the third branch and gives E5 86 86.
void appendUtf8(std::string& out, char32_t codePoint) {
    auto byte = [](char32_t bits) { return static_cast<char>(static_cast<unsigned char>(bits)); };
    if (codePoint < 0x80) {
        out += byte(codePoint);
    } else if (codePoint < 0x800) {
        out += byte(0xC0 | (codePoint >> 6));
        out += byte(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += byte(0xE0 | (codePoint >> 12));
        out += byte(0x80 | ((codePoint >> 6) & 0x3F));
        out += byte(0x80 | (codePoint & 0x3F));
    } else {
        out += byte(0xF0 | (codePoint >> 18));
        out += byte(0x80 | ((codePoint >> 12) & 0x3F));
        out += byte(0x80 | ((codePoint >> 6) & 0x3F));
        out += byte(0x80 | (codePoint & 0x3F));
    }
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
    if (codePoint < 0x10000) {
        out += static_cast<char16_t>(codePoint);
    } else {
        // Removing the offset leaves 20 bits, ten for each surrogate: U+1F600 becomes 0xF600,
        // which splits into D83D and DE00.
        codePoint -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        out += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

WindowPlacement placeMainWindow(const FrameMetrics& m) {
    WindowPlacement placement;
    placement.width = kClientWidth + m.cxEdge + m.cxBorder + m.cxDlgFrame;
    placement.height = kClientHeight + m.cyEdge + m.cyBorder + m.cyDlgFrame + m.cyCaption;
    // Each half is truncated before the subtraction, so a width of 487 on a 1920 screen gives 960
    // - 243 = 717, not 716.
    placement.x = m.cxScreen / 2 - placement.width / 2;
    placement.y = m.cyScreen / 2 - placement.height / 2;
    return placement;
}

std::u16string formatFigure(std::int32_t value) {
    // Work on the negative side, which holds every 32-bit value.
    std::int64_t rest = value < 0 ? value : -static_cast<std::int64_t>(value);
    std::u16string digits;
    // The body runs once before the test, so zero still yields one digit.
    do {
        // The remainder of a value at or below zero is itself zero or negative, so subtracting it
        // raises the digit: -37 % 10 is -7, which gives '7'.
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' - rest % 10));
        rest /= 10;
    } while (rest != 0);
    if (value < 0) digits.insert(digits.begin(), u'-');
    return digits;
}

std::u16string initialFieldText(std::size_t field) { return utf16FromUtf8(conditionFields[field].defaultText); }

std::u16string labelText(std::size_t label) {
    // Even labels are names and odd ones units. With eight conditions, label 17 gives pair 8 and
    // so the unit of the first figure.
    const std::size_t pair = label / 2;
    const bool unit = label % 2 == 1;
    if (pair < conditionCount) {
        const ConditionField& c = conditionFields[pair];
        return utf16FromUtf8(unit ? c.unit : c.label);
    }
    const FigureField& f = figureFields[pair - conditionCount];
    return utf16FromUtf8(unit ? f.unit : f.label);
}

std::string engineTextFromField(std::u16string_view field) {
    std::string text;
    text.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char16_t unit = field[i];
        // The bound is tested before the next unit is read, so a high surrogate at the very end
        // falls through to the replacement branch.
        if (isHighSurrogate(unit) && i + 1 < field.size() && isLowSurrogate(field[i + 1])) {
            const char32_t high = unit - 0xD800u;
            const char32_t low = field[i + 1] - 0xDC00u;
            appendUtf8(text, 0x10000 + (high << 10) + low);
            // Skips the low surrogate, which would otherwise be met again as a lone one.
            ++i;
        } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            appendUtf8(text, kReplacement);
        } else {
            appendUtf8(text, unit);
        }
    }
    return text;
}

ParameterTexts parameterTextsFromFields(const std::array<std::u16string, 8>& fields) {
    ParameterTexts texts;
    for (std::size_t i = 0; i < fields.size(); ++i) texts.texts[i] = engineTextFromField(fields[i]);
    return texts;
}

std::u16string utf16FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t codePoint = 0;
        char32_t smallest = 0;
        if (lead < 0x80) {
            length = 1, codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, codePoint = lead & 0x1Fu, smallest = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, codePoint = lead & 0x0Fu, smallest = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
        }
        // A length of 0 marks a byte that cannot start a sequence. The bound check keeps the loop
        // below from reading past a truncated one.
        bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // Rejects what the lead byte alone cannot: E0 80 80 decodes to 0, below 0x800, ED A0 80 to
        // a surrogate and F4 90 80 80 to 0x110000.
        valid = valid && codePoint >= smallest && codePoint <= 0x10FFFF &&
                !(codePoint >= 0xD800 && codePoint <= 0xDFFF);
        if (valid) {
            appendUtf16(out, codePoint);
            i += static_cast<std::size_t>(length);
        } else {
            appendUtf16(out, kReplacement);
            // Only one byte is skipped, so valid text after a broken sequence survives: E3 81 41
            // gives two replacements, then 'A'.
            ++i;
        }
    }
    return out;
}

}  // namespace pachisim::app
