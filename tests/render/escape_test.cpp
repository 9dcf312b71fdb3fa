// Texts from outside as messages echo them and as the plots hold them.
#include <gtest/gtest.h>

#include <string>

#include "pachisim/render/escape.hpp"

namespace pachisim::render {
namespace {

struct Case {
    const char* name;
    std::string text;
    std::string shown;  // shownText
    std::string xml;    // xmlText
};

const std::string kFffd = "\xEF\xBF\xBD";

const Case kCases[] = {
    {"plain", "spin-rate=21", "spin-rate=21", "spin-rate=21"},
    {"a line feed, a tab and a carriage return", "a\nb\tc\r", "a\\nb\\tc\\r", "a" + kFffd + "b" + kFffd + "c" + kFffd},
    {"other C0 controls and DEL", std::string("\x1b[2J\x07\x01", 6) + "\x7f" + std::string(1, '\0'),
     "\\x1b[2J\\x07\\x01\\x7f\\x00", kFffd + "[2J" + kFffd + kFffd + kFffd + kFffd},
    {"C1 controls written in UTF-8", "\xC2\x80x\xC2\x9B\xC2\x9F", "\\u0080x\\u009b\\u009f", kFffd + "x" + kFffd + kFffd},
    {"the first character after C1 stays", "\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},
    // 円 is E5 86 86: bytes in the C1 range inside a valid character.
    {"kanji and full-width digits stay", "円１５＝", "円１５＝", "円１５＝"},
    {"stray bytes", "\x86\xff", "\\x86\\xff", kFffd + kFffd},
    {"a cut-off character", "\xE5\x86", "\\xe5\\x86", kFffd + kFffd},
    {"an overlong slash", "\xC0\xAF", "\\xc0\\xaf", kFffd + kFffd},
    {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80", kFffd + kFffd + kFffd},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80", kFffd + kFffd + kFffd + kFffd},
    {"a four-byte character", "\xF0\x9F\x8E\xB0", "\xF0\x9F\x8E\xB0", "\xF0\x9F\x8E\xB0"},
    {"XML's special characters", "<a & \"b\">", "<a & \"b\">", "&lt;a &amp; &quot;b&quot;&gt;"},
    {"U+FFFE and U+FFFF are not XML characters", "\xEF\xBF\xBE\xEF\xBF\xBF", "\xEF\xBF\xBE\xEF\xBF\xBF", kFffd + kFffd},
    {"a backslash stays", "a\\x1b", "a\\x1b", "a\\x1b"},
};

TEST(ShownText, ControlsAndStrayBytesAsEscapesAndEveryCharacterElseAsItIs) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(shownText(c.text), c.shown);
        // A text shown once is shown again unchanged (messages built from messages).
        EXPECT_EQ(shownText(c.shown), c.shown);
    }
}

TEST(XmlText, EntitiesAndReplacementCharacters) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlText(c.text), c.xml);
    }
}

// Every byte value, alone and after a lead byte: what is shown is printable
// ASCII or well-formed UTF-8 without controls.
TEST(ShownText, NoByteValueComesThroughRaw) {
    for (int lead = -1; lead < 256; ++lead) {
        for (int byte = 0; byte < 256; ++byte) {
            std::string text;
            if (lead >= 0) text += static_cast<char>(lead);
            text += static_cast<char>(byte);
            for (const std::string& out : {shownText(text), xmlText(text)}) {
                for (std::size_t i = 0; i < out.size();) {
                    char32_t c = 0;
                    const std::size_t length = utf8SequenceAt(out, i, c);
                    ASSERT_GT(length, 0u) << lead << " " << byte;
                    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << lead << " " << byte;
                    i += length;
                }
            }
        }
    }
}

}  // namespace
}  // namespace pachisim::render
