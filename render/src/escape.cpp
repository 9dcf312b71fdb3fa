// Texts from outside shown on a terminal line or in XML.

#include "pachisim/render/escape.hpp"

namespace pachisim::render {
namespace {

// Rewrites text one UTF-8 sequence at a time. utf8SequenceAt checks and decodes the sequence at a
// position, and eachCharacter walks the text with it, handing each sequence or stray byte to one
// of two callbacks that append to the result. shownText and xmlText differ in those callbacks
// alone: one writes backslash escapes, the other entities and replacement characters.
constexpr char kHex[] = "0123456789abcdef";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

// Returns the sequence's length in bytes, or 0 if it is malformed, in which case codePoint is left
// as it was. `at` must be less than text.size().
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte cannot lead; C0 and C1 could start only overlong forms, and F5 and
        // up only values past U+10FFFF.
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[at + k]);
        if (!isContinuation(byte)) return 0;
        // Each continuation byte adds six bits: E3 81 82 goes from 0x3 to 0xC1 to 0x3042.
        c = (c << 6) | (byte & 0x3F);
    }
    // `least` rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    codePoint = c;
    return length;
}

namespace {

// `text` passed on character by character: each well-formed UTF-8 sequence
// to `character` (its code point and its bytes), each byte that is not part
// of one to `malformed`; both append what stands for it to `out`.
template <class Character, class Malformed>
std::string eachCharacter(std::string_view text, Character character, Malformed malformed) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = utf8SequenceAt(text, i, c);
        if (length == 0) {
            malformed(out, static_cast<unsigned char>(text[i]));
            // Steps over one byte only, so a good character right after a broken lead byte is
            // kept.
            ++i;
            continue;
        }
        character(out, c, text.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

std::string shownText(std::string_view text) {
    return eachCharacter(
        text,
        [](std::string& out, char32_t c, std::string_view bytes) {
            if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c == '\r') out += "\\r";
            else if (c < 0x20 || c == 0x7F) out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
            else if (c >= 0x80 && c <= 0x9F) out += {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
            else out += bytes;
        },
        [](std::string& out, unsigned char byte) { out += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]}; });
}

std::string xmlText(std::string_view text) {
    return eachCharacter(
        text,
        [](std::string& out, char32_t c, std::string_view bytes) {
            // Tabs and line breaks count as controls here and are replaced too. Apostrophes pass
            // unchanged, so an attribute holding this text needs double quotes.
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '>') out += "&gt;";
            else if (c == '"') out += "&quot;";
            else if (isControl(c) || c == 0xFFFE || c == 0xFFFF) out += kReplacement;
            else out += bytes;
        },
        [](std::string& out, unsigned char) { out += kReplacement; });
}

}  // namespace pachisim::render
