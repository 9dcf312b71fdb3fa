// Text wrapped to a terminal's width, for the help.

#include "wrap.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pachisim/render/format.hpp"

namespace pachisim::cli {
namespace {

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a
// byte that starts none).
std::size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 1;
}

bool isWide(std::string_view character) { return render::displayWidth(character) == 2; }

// Japanese punctuation that never starts a line, and brackets that never end one.
bool startsNoLine(std::string_view c) {
    for (const std::string_view p : {"、", "。", "，", "．", "）", "」", "』", "】", "・", "：", "；", "！", "？", "ー",
                                     "～", "％", "…", "々", "ぁ", "ぃ", "ぅ", "ぇ", "ぉ", "っ", "ゃ", "ゅ", "ょ",
                                     "ァ", "ィ", "ゥ", "ェ", "ォ", "ッ", "ャ", "ュ", "ョ"})
        if (c == p) return true;
    return c == ")" || c == "," || c == "." || c == ":" || c == ";" || c == "%" || c == "]";
}
bool endsNoLine(std::string_view c) {
    return c == "（" || c == "「" || c == "『" || c == "【" || c == "(" || c == "[";
}
// Marks after which a line may always break.
bool breaksAfter(std::string_view c) {
    for (const std::string_view p : {"、", "。", "，", "．", "）", "」", "』", "】", "：", "；", "！", "？"})
        if (c == p) return true;
    return false;
}
bool isAsciiWordCharacter(std::string_view c) {
    return c.size() == 1 && ((c[0] >= '0' && c[0] <= '9') || (c[0] >= 'a' && c[0] <= 'z') ||
                             (c[0] >= 'A' && c[0] <= 'Z'));
}

// A word and whether a space stood before it.
struct Piece {
    std::string text;
    bool spaceBefore = false;
};

// The pieces of `text`: words between spaces, and within a word of
// Japanese every place where a line may break: after a mark such as 、 or
// ）, and beside a wide character, but never before a closing mark or after
// an opening one, and never between an ASCII letter or digit and a wide
// character ("1000日" stays whole).
std::vector<Piece> piecesOf(std::string_view text) {
    std::vector<Piece> pieces;
    bool space = false;
    std::string_view previous;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string_view c = text.substr(i, n);
        i += n;
        if (c == " ") {
            space = true;
            previous = {};
            continue;
        }
        const bool breakHere = space || pieces.empty() || (breaksAfter(previous) && !startsNoLine(c)) ||
                               ((isWide(previous) || isWide(c)) && !startsNoLine(c) && !endsNoLine(previous) &&
                                !(isAsciiWordCharacter(previous) && isWide(c)) &&
                                !(isWide(previous) && isAsciiWordCharacter(c)));
        if (breakHere) pieces.push_back({std::string(), space && !pieces.empty()});
        pieces.back().text += c;
        space = false;
        previous = c;
    }
    return pieces;
}

// The label of a line and where its text starts: the byte after the first
// gap of two or more spaces that follows the indent; 0 when there is none.
std::size_t labelEnd(std::string_view line, std::size_t indent) {
    const std::size_t gap = line.find("  ", indent);
    if (gap == std::string_view::npos) return 0;
    const std::size_t body = line.find_first_not_of(' ', gap);
    return body == std::string_view::npos ? 0 : body;
}

// Appends the pieces of `text` to `out`, whose last line is `column`
// columns wide, breaking lines before `width` and going on at `continuation`.
void fill(std::string& out, std::size_t column, std::string_view text, std::size_t width, std::size_t continuation) {
    bool lineHasText = false;
    for (const Piece& piece : piecesOf(text)) {
        const std::size_t w = render::displayWidth(piece.text);
        const std::size_t space = lineHasText && piece.spaceBefore ? 1 : 0;
        if (lineHasText && column + space + w > width) {
            out += '\n' + std::string(continuation, ' ');
            column = continuation;
        } else if (space != 0) {
            out += ' ';
            ++column;
        }
        out += piece.text;
        column += w;
        lineHasText = true;
    }
}

std::string wrappedLine(std::string_view line, std::size_t width) {
    if (render::displayWidth(line) <= width) return std::string(line);
    const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
    // A line of the first columns (an example, a list item) goes on a
    // little further in; a line further in (an option's text) under itself.
    const std::size_t further = indent == 0 ? 0 : indent <= 4 ? indent + 4 : indent;
    const std::size_t body = labelEnd(line, indent);
    if (body == 0) {
        std::string out(line.substr(0, indent));
        fill(out, indent, line.substr(indent), width, further);
        return out;
    }
    const std::size_t column = render::displayWidth(line.substr(0, body));
    if (column <= width / 2) {
        // "  --seed N      text ...": the text goes on under itself.
        std::string out(line.substr(0, body));
        fill(out, column, line.substr(body), width, column);
        return out;
    }
    // A long label: with a gap of two spaces if that fits, else alone and
    // its text on the next line, further in.
    const std::size_t label = line.find("  ", indent);
    const std::string squeezed = std::string(line.substr(0, label)) + "  " + std::string(line.substr(body));
    if (render::displayWidth(squeezed) <= width) return squeezed;
    std::string out(line.substr(0, indent));
    fill(out, indent, line.substr(indent, label - indent), width, further);
    out += '\n' + std::string(further, ' ');
    fill(out, further, line.substr(body), width, further);
    return out;
}

}  // namespace

std::string wrapText(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out += wrappedLine(line, width);
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::size_t helpWidth() {
    constexpr std::size_t kDefault = 80;
    std::size_t columns = 0;
    if (const char* text = std::getenv("COLUMNS")) {
        const long n = std::strtol(text, nullptr, 10);
        if (n >= 20 && n < 10000) columns = static_cast<std::size_t>(n);
    }
    if (::isatty(STDOUT_FILENO) == 1) {
        winsize size{};
        if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    }
    return columns != 0 ? columns : kDefault;
}

}  // namespace pachisim::cli
