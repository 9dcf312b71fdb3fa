// Reading machine files with toml++ (header-only in every build, without
// exceptions), then the machine mapping (machine_mapping.hpp) with the line
// of each key. Numbers that are decimal texts are converted by the
// program's own decimal rule, so that an odds reads to the same double in
// every build whatever the parser's own conversion does.

#define TOML_HEADER_ONLY 1
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "pachisim/machine_file.hpp"
#include "machine_mapping.hpp"

#include <cmath>
#include <sstream>

#include "pachisim/parameters.hpp"

namespace pachisim {
namespace {

MachineFileError fileError(std::int64_t line, std::string key, std::string messageKey,
                           std::vector<std::string> arguments, std::string english) {
    return MachineFileError{line, std::move(key), std::move(messageKey), std::move(arguments), std::move(english)};
}

// Lines count from 1; throughout this code 0 stands for no known line.
std::int64_t lineOf(const toml::node& node) { return static_cast<std::int64_t>(node.source().begin.line); }

// The text of line `line` (1-based) of `text`.
std::string_view lineText(std::string_view text, std::int64_t line) {
    std::size_t start = 0;
    for (std::int64_t l = 1; l < line; ++l) {
        const std::size_t end = text.find('\n', start);
        // A line past the end gives an empty text. With CRLF line ends the result keeps its
        // carriage return, which numberText stops at.
        if (end == std::string_view::npos) return {};
        start = end + 1;
    }
    const std::size_t end = text.find('\n', start);
    return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// The value's text after `key =` on its line: the characters a TOML number
// is written with.
std::string_view numberText(std::string_view line, std::string_view key) {
    // A match counts only if an equals sign follows, after a closing quote and blanks if there are
    // any; otherwise the search moves on by one character. For `high-odds = 39.9 # x` the result
    // is `39.9`.
    for (std::size_t at = line.find(key); at != std::string_view::npos; at = line.find(key, at + 1)) {
        std::size_t i = at + key.size();
        if (i < line.size() && line[i] == '"') ++i;  // a quoted key
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size() || line[i] != '=') continue;
        ++i;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t end = i;
        while (end < line.size()) {
            const char c = line[end];
            // Lower-case letters are taken in although a decimal needs only e, so that tomlDecimal
            // sees an odd text whole and refuses it, rather than getting just the numeric front of
            // it.
            const bool part = (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '+' || c == '-' || c == 'e' ||
                              c == 'E' || (c >= 'a' && c <= 'z');
            if (!part) break;
            ++end;
        }
        return line.substr(i, end - i);
    }
    return {};
}

// What toml++ parsed, as the machine mapping sees it.
struct TomlView {
    using Node = const toml::node*;
    static constexpr bool hasLines = true;
    static constexpr bool namesHeadings = true;

    std::string_view file;  // the whole text, for the text of its numbers

    Node member(Node table, std::string_view key) const { return table->as_table()->get(key); }
    template <class Visit>
    void eachMember(Node table, Visit&& visit) const {
        for (auto&& [name, value] : *table->as_table()) {
            if (!visit(name.str(), &value)) return;
        }
    }
    bool isTable(Node node) const { return node->is_table(); }
    std::optional<std::size_t> rowCount(Node node) const {
        const auto* rows = node->as_array();
        if (rows == nullptr || !rows->is_array_of_tables()) return std::nullopt;
        return rows->size();
    }
    Node row(Node node, std::size_t i) const { return node->as_array()->get(i); }
    const std::string* text(Node node) const {
        const auto* value = node->as_string();
        return value != nullptr ? &value->get() : nullptr;
    }
    std::optional<double> number(Node node, std::string_view key) const {
        if (const auto* i = node->as_integer()) return static_cast<double>(i->get());
        const auto* f = node->as_floating_point();
        if (f == nullptr) return std::nullopt;
        const double parsed = f->get();
        if (!std::isfinite(parsed)) return parsed;
        // The program's own conversion of the number as written.
        if (const auto own = tomlDecimal(numberText(lineText(file, lineOf(*node)), key))) return *own;
        return parsed;
    }
    std::optional<std::int64_t> whole(Node node) const {
        if (const auto* value = node->as_integer()) return value->get();
        return std::nullopt;
    }
    std::int64_t line(Node node) const { return lineOf(*node); }
};

// The line of the first byte outside ASCII that stands outside quotes and
// comments, or 0. toml++ 3.3 reaches an unreachable point when it asks
// whether such a character (U+00A1 to U+0499, 、 and 。 and kana among
// others) is white space, which it does wherever it looks for the end of a
// value or skips white space, so the reader refuses such a character first
// wherever toml++ might ask: outside strings and comments, after a quote
// that does not open a string (one that follows a bare value, a number's
// point among them: a point opens a quoted part only on a key), in the
// white space after a line-ending backslash of a multi-line string, and
// after a backslash in a multi-line string in a key's place (which toml++
// reads before it refuses it). A machine file needs no such character there.
// True when a line that begins outside strings and holds a byte outside
// ASCII has the one shape of a machine file's line that needs one: a
// comment; a table's heading, or a key and an ASCII value, followed by a
// comment; a key and a text in quotes ("...", '...' or the start of
// """...), perhaps followed by a comment. (toml++ 3.3 tests bytes outside
// ASCII for white space where a file breaks its grammar, which reaches an
// unreachable point: such a line is refused before toml++ reads it.)
bool plainLine(std::string_view line) {
    std::size_t k = 0;
    const auto space = [&] {
        while (k < line.size() && (line[k] == ' ' || line[k] == '\t' || line[k] == '\r')) ++k;
    };
    const auto bare = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    };
    const auto rest = [&] {  // white space, then the end or a comment
        space();
        return k == line.size() || line[k] == '#';
    };
    space();
    if (k == line.size() || line[k] == '#') return true;
    if (line[k] == '[') {
        while (k < line.size() && (line[k] == '[' || line[k] == ']' || line[k] == '.' || bare(line[k]))) ++k;
        return rest();
    }
    const std::size_t key = k;
    while (k < line.size() && bare(line[k])) ++k;
    if (k == key) return false;
    space();
    if (k == line.size() || line[k] != '=') return false;
    ++k;
    space();
    if (line.substr(k, 3) == "\"\"\"" || line.substr(k, 3) == "'''") {
        const std::string_view quotes = line.substr(k, 3);
        const std::size_t end = line.find(quotes, k + 3);
        if (end == std::string_view::npos) return true;  // the text goes on below
        k = end + 3;
        return rest();
    }
    if (k < line.size() && (line[k] == '"' || line[k] == '\'')) {
        const char quote = line[k++];
        while (k < line.size() && line[k] != quote) {
            if (quote == '"' && line[k] == '\\') ++k;
            ++k;
        }
        if (k >= line.size()) return false;
        ++k;
        return rest();
    }
    const std::size_t value = k;
    while (k < line.size() && static_cast<unsigned char>(line[k]) < 0x80 && line[k] != '#' && line[k] != '"' &&
           line[k] != '\'') {
        ++k;
    }
    // Ten bytes with a dash fifth and eighth (a date to toml++), a space and
    // a digit: toml++ reads on as into a date and a time, takes the byte
    // after the digit whatever it is, and then reads to the next white space,
    // so a comment right after the digit is read as part of the value.
    const std::string_view before = line.substr(value, k - value);
    if (k < line.size() && line[k] == '#' && before.size() >= 12) {
        const std::string_view last = before.substr(before.size() - 12);
        if (last[4] == '-' && last[7] == '-' && last[10] == ' ' && last[11] >= '0' && last[11] <= '9') return false;
    }
    return rest();
}

// The line (counted on from `line`) of the first byte outside ASCII in a
// multi-line text in quotes """...""" from `i`, its first byte, to its end
// that toml++ 3.3 asks about as white space: one after a backslash, and one
// in the white space after a line-ending backslash; 0 when there is none.
std::int64_t unreachableInLongText(std::string_view text, std::size_t i, std::int64_t line) {
    bool trim = false;  // in the white space after a line-ending backslash
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (trim) {
            if (static_cast<unsigned char>(c) >= 0x80) return line;
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
            trim = false;  // the text goes on with this byte
        }
        if (c == '\\') {
            if (i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) return line;
            std::size_t k = i + 1;
            while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
            if (k > i + 1 || (k < text.size() && (text[k] == '\n' || text[k] == '\r'))) {
                trim = true;
            } else {
                ++i;  // an escaped byte
            }
        } else if (text.substr(i, 3) == "\"\"\"") {
            return 0;
        }
    }
    return 0;
}

std::int64_t nonAsciiOutsideText(std::string_view text) {
    enum class In { Code, Comment, Basic, Literal, LongBasic, LongLiteral, Trim } in = In::Code;
    std::int64_t line = 1;
    char before = '\n';  // the last byte other than a space or a tab outside strings and comments
    bool valueSide = false;  // after a key's '=' (to the end of its value): a point there is a number's
    int depth = 0;           // brackets and braces open outside strings
    bool stray = false;      // a quote on this line opened no string
    // A multi-line text in quotes in a key's place, which toml++ reads to its
    // end (across lines) before it refuses it: the line of its first byte
    // that toml++ asks about, refused when nothing before toml++ reads it is.
    std::int64_t inKeysPlace = 0;
    const auto starts = [&](std::size_t i, std::string_view what) { return text.substr(i, what.size()) == what; };
    // A multi-line string is a value, never a key.
    const auto opensLongString = [&] { return before == '=' || before == '[' || before == ','; };
    const auto opensString = [&] {
        return before == '\n' || before == '=' || before == '[' || before == ',' || before == '{' ||
               (before == '.' && !valueSide);
    };
    std::size_t lineBegin = 0;  // where the line begins, and whether outside strings
    bool lineInCode = true;
    bool lineWide = false;      // the line holds a byte outside ASCII
    const auto lineRefused = [&](std::size_t end) {
        return lineInCode && lineWide && !plainLine(text.substr(lineBegin, end - lineBegin));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool ascii = static_cast<unsigned char>(c) < 0x80;
        if (!ascii) lineWide = true;
        if (c == '\n') {
            if (lineRefused(i)) return line;
            ++line;
        }
        switch (in) {
            case In::Code:
                if (!ascii) return line;
                if (c == '#' && !stray) {
                    in = In::Comment;
                } else if ((c == '"' || c == '\'') && opensString() &&
                           (!starts(i, c == '"' ? "\"\"\"" : "'''") || opensLongString())) {
                    const bool longString = starts(i, c == '"' ? "\"\"\"" : "'''");
                    in = c == '"' ? (longString ? In::LongBasic : In::Basic) : (longString ? In::LongLiteral : In::Literal);
                    if (longString) i += 2;
                } else if (c != ' ' && c != '\t') {
                    // A quote that opens no string is one toml++ may read otherwise:
                    // the rest of its line is code, a '#' included.
                    if (c == '"' || c == '\'') stray = true;
                    if (c == '"' && inKeysPlace == 0 && opensString() && starts(i, "\"\"\"")) {
                        inKeysPlace = unreachableInLongText(text, i + 3, line);
                    }
                    before = c;
                    if (c == '=') valueSide = true;
                    if (c == '[' || c == '{') ++depth;
                    if ((c == ']' || c == '}') && depth > 0) --depth;
                    if (c == '\n' && depth == 0) valueSide = false;
                    if (c == '\n') stray = false;
                }
                break;
            case In::Comment:
                if (c == '\n') {
                    in = In::Code;
                    before = '\n';
                    if (depth == 0) valueSide = false;
                }
                break;
            case In::Basic:
                // An escape is ASCII; toml++ may test the byte after a backslash for white space.
                if (c == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) return line;
                if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n') {
                    ++i;
                } else if (c == '"' || c == '\n') {
                    in = In::Code;
                    before = c == '\n' ? '\n' : '"';
                }
                break;
            case In::Literal:
                if (c == '\'' || c == '\n') {
                    in = In::Code;
                    before = c == '\n' ? '\n' : '\'';
                }
                break;
            case In::LongBasic:
                if (c == '\\' && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) return line;
                if (c == '\\') {
                    std::size_t k = i + 1;
                    while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
                    // A line-ending backslash: white space is skipped (toml++ skips it
                    // after a backslash and a space even when no line end follows).
                    if (k > i + 1 || (k < text.size() && (text[k] == '\n' || text[k] == '\r'))) {
                        in = In::Trim;
                    } else {
                        ++i;
                    }
                } else if (starts(i, "\"\"\"")) {
                    in = In::Code;
                    before = '"';
                    i += 2;
                }
                break;
            case In::Trim:
                if (!ascii) return line;
                if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                    in = In::LongBasic;
                    --i;  // the string goes on with this byte
                    if (c == '\n') --line;
                }
                break;
            case In::LongLiteral:
                if (starts(i, "'''")) {
                    in = In::Code;
                    before = '\'';
                    i += 2;
                }
                break;
        }
        if (c == '\n') {
            lineBegin = i + 1;
            lineInCode = in == In::Code;
            lineWide = false;
        }
    }
    return lineRefused(text.size()) ? line : inKeysPlace;
}

}  // namespace

// Removes the underscores TOML allows between digits: 1_000.5 becomes 1000.5. Any other character,
// as in inf or 0x1f, gives an empty result, and so does a text that decimalPrefixLength does not
// take to its end.
std::optional<double> tomlDecimal(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '_') continue;
        const bool part = (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E';
        if (!part) return std::nullopt;
        digits += c;
    }
    if (digits.empty() || decimalPrefixLength(digits) != digits.size()) return std::nullopt;
    return parseDecimalText(digits);
}

std::variant<MachineDescription, MachineFileError> readMachineText(std::string_view text) {
    if (auto refused = machine_mapping::tooLarge(text)) return *refused;
    if (const std::int64_t line = nonAsciiOutsideText(text); line != 0) {
        return fileError(line, "", "machine.error.nonAscii", {},
                         "has a character outside ASCII that is neither in quotes nor in a comment");
    }
    toml::parse_result parsed = toml::parse(text);
    if (!parsed) {
        const toml::parse_error& e = parsed.error();
        return fileError(static_cast<std::int64_t>(e.source().begin.line), "", "machine.error.syntax",
                         {std::string(e.description())}, "is not TOML: " + std::string(e.description()));
    }
    return machine_mapping::readMachine(TomlView{text}, &parsed.table());
}

namespace {

// Escapes what would end or break a one-line TOML string. Other bytes are copied, which relies on
// checkText having refused the other control characters.
std::string tomlString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// The shortest text that reads back to `x`.
std::string shortest(double x) {
    // 17 significant digits are enough to give back any double. 319.6 is tried as 3e+02, 3.2e+02,
    // 320 and 319.6, and the last is kept.
    for (int digits = 1; digits <= 17; ++digits) {
        std::ostringstream s;
        // Keeps the decimal point a dot and the digits ungrouped, whatever the global locale is.
        s.imbue(std::locale::classic());
        s.precision(digits);
        s << x;
        // Tested with parseDecimalText because tomlDecimal uses it too when the file is read back.
        if (parseDecimalText(s.str()) == x) {
            std::string t = s.str();
            // Keeps the value a TOML float: 99 is written as 99.0.
            if (t.find_first_of(".e") == std::string::npos) t += ".0";
            return t;
        }
    }
    return "0.0";
}

// Keeps the order of the rows, because it decides which lottery numbers each row gets. Spin counts
// are written only for a row that has its own, so that a row that follows the machine's default
// still does so after reading.
void writeRows(std::ostringstream& out, std::string_view name, const std::vector<OutcomeRow>& rows) {
    for (const OutcomeRow& row : rows) {
        out << "\n[[" << name << "]]\nshare = " << row.share << "\nrounds = " << row.rounds << "\nnext = "
            << (row.next == PlayMode::ProbabilityChange ? "\"high\"" : "\"short\"") << "\n";
        if (row.highSpins) out << "high-spins = " << *row.highSpins << "\n";
        if (row.shortSpins) out << "short-spins = " << *row.shortSpins << "\n";
    }
}

}  // namespace

// The top-level keys go first: in TOML a key after a [[...]] or [...] header belongs to that
// table, so moving one below the rows would change its meaning.
std::string machineFileText(const MachineDescription& d) {
    std::ostringstream out;
    out << "name = " << tomlString(d.name) << "\n";
    out << "description = " << tomlString(d.description) << "\n";
    out << "normal-odds = " << shortest(d.normalOdds) << "\n";
    if (d.highOdds) out << "high-odds = " << shortest(*d.highOdds) << "\n";
    if (d.shortOdds) out << "short-odds = " << shortest(*d.shortOdds) << "\n";
    out << "lottery-scale = " << d.lotteryScale << "\n";
    out << "balls-per-round = " << shortest(d.ballsPerRound) << "\n";
    out << "high-spin-cap = " << d.highSpinCap << "\n";
    out << "short-spins = " << d.shortSpins << "\n";
    if (d.shortSpinsAfterCap) out << "short-spins-after-cap = " << *d.shortSpinsAfterCap << "\n";
    writeRows(out, "normal-outcome", d.normalOutcome);
    if (d.supportOutcome) writeRows(out, "support-outcome", *d.supportOutcome);
    if (d.timeTrigger) {
        out << "\n[time-trigger]\nnormal-spins = " << d.timeTrigger->normalSpins
            << "\nshort-spins = " << d.timeTrigger->shortSpins << "\n";
    }
    return out.str();
}

}  // namespace pachisim
