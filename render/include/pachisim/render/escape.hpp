// Texts that come from outside the program (option values, file names) as
// the program shows them again: on one line of a terminal, or in XML.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pachisim::render {

// The length of the well-formed UTF-8 sequence that starts at text[at]
// (1 to 4 bytes), with its code point in `codePoint`; 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a
// surrogate, a code point beyond U+10FFFF, a cut-off sequence).
std::size_t utf8SequenceAt(std::string_view text, std::size_t at, char32_t& codePoint);

// `text` as every message and warning echoes it, so that it stays on its
// line and cannot steer the terminal: line feed, tab and carriage return as
// "\n", "\t", "\r"; the other C0 controls and DEL as "\xNN"; the C1 controls
// (U+0080 to U+009F, written in UTF-8) as "\u00NN"; a byte that is not part
// of well-formed UTF-8 as "\xNN". Every other character, 円 included, stays
// as it is. A text shown once is shown again unchanged.
std::string shownText(std::string_view text);

// `text` as XML character data or an attribute value: &, <, > and " as
// entities, and U+FFFD in place of every byte that is not well-formed UTF-8
// and of every control character (C0, DEL, C1) and U+FFFE and U+FFFF, so the
// document stays well-formed whatever the text.
std::string xmlText(std::string_view text);

}  // namespace pachisim::render
