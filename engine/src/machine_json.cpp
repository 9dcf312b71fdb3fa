// Machines in JSON: a small reader of JSON text (RFC 8259) that keeps each
// number's text (json_reader.hpp), then the machine mapping
// (machine_mapping.hpp), the same as for machine files, on what it read.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pachisim/json_reader.hpp"
#include "pachisim/machine_file.hpp"
#include "machine_mapping.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim {
namespace {

using Value = JsonValue;

// Reads one JSON document; false, with the byte where it went wrong, when
// the text is not JSON.
class Parser {
public:
    // The parser keeps a view, not a copy, so the caller's text must outlive it. The position is
    // never rewound to the start, so one parser reads one document.
    explicit Parser(std::string_view text) : text_(text) {}

    // Depth starts at 0 for the root, and the position must end exactly at the end of the text:
    // "{} x" parses its object and then fails at byte 3. After a failure the value may be partly
    // filled.
    bool document(Value& value) {
        space();
        if (!parse(value, 0)) return false;
        space();
        return at_ == text_.size() || fail();
    }

    // The offset counts bytes from 0 and means something only after document() has returned false.
    std::size_t errorAt() const { return errorAt_; }

private:
    // Nesting is bounded because parse(), object() and array() call each other recursively;
    // without a limit, a long run of '[' could exhaust the stack. The root is at depth 0, so 33
    // nested arrays are read and the 34th is refused.
    static constexpr int kMostDepth = 32;  // far deeper than a machine's three levels

    // Returns false so that callers can record the place and give up in one statement. A caller
    // that fails again without moving on records the same byte.
    bool fail() {
        errorAt_ = at_;
        return false;
    }
    bool more() const { return at_ < text_.size(); }
    // The end of the text reads as a zero byte, which no branch accepts, so callers can compare
    // without testing for the end first.
    char peek() const { return more() ? text_[at_] : '\0'; }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    // The position moves only on a match, so a misspelt word is reported at its first letter.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return fail();
        at_ += word.size();
        return true;
    }

    // The first byte alone decides the kind of value. Callers skip white space beforehand, since a
    // space here would fall through to number() and be refused.
    bool parse(Value& value, int depth) {
        if (depth > kMostDepth) return fail();
        switch (peek()) {
            case '{': return object(value, depth);
            case '[': return array(value, depth);
            case '"': value.kind = Value::Kind::String; return string(value.text);
            case 't': value.kind = Value::Kind::Boolean; return literal("true");
            case 'f': value.kind = Value::Kind::Boolean; return literal("false");
            case 'n': value.kind = Value::Kind::Null; return literal("null");
            // Whatever starts no other kind lands here, the end of the text included; number()
            // refuses it when it finds no digit.
            default: return number(value);
        }
    }

    // names and items grow in step, so index i pairs a name with its value. A repeated name is not
    // refused here: both pairs are kept, in the order written.
    bool object(Value& value, int depth) {
        value.kind = Value::Kind::Object;
        ++at_;
        space();
        if (peek() == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            std::string name;
            // string() steps over its first byte unchecked, so the quote has to be tested before
            // the call.
            if (peek() != '"' || !string(name)) return fail();
            space();
            if (peek() != ':') return fail();
            ++at_;
            space();
            Value member;
            if (!parse(member, depth + 1)) return false;
            value.names.push_back(std::move(name));
            value.items.push_back(std::move(member));
            space();
            if (peek() == '}') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail();
            ++at_;
            // After a comma the loop demands another name, which is why "{"a":1,}" is refused at
            // the brace.
            space();
        }
    }

    bool array(Value& value, int depth) {
        value.kind = Value::Kind::Array;
        ++at_;
        space();
        if (peek() == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            Value item;
            // A trailing comma fails here: in "[1,]" the bracket reaches number(), which finds no
            // digit.
            if (!parse(item, depth + 1)) return false;
            value.items.push_back(std::move(item));
            space();
            if (peek() == ']') {
                ++at_;
                return true;
            }
            if (peek() != ',') return fail();
            ++at_;
            space();
        }
    }

    bool hex4(std::uint32_t& code) {
        if (at_ + 4 > text_.size()) return fail();
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return fail();
            code = code * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    // Writes one to four bytes by the size of the code point. For example 0x3042 takes the
    // three-byte branch and gives E3 81 82.
    static void utf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    // A string's characters; bytes outside ASCII are kept as they are (the
    // checks of a name and a description judge them as UTF-8).
    bool string(std::string& out) {
        ++at_;
        for (;;) {
            if (!more()) return fail();
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            // Control characters must be escaped in JSON, so a raw line break or tab inside a
            // string is an error.
            if (static_cast<unsigned char>(c) < 0x20) return fail();
            ++at_;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (!more()) return fail();
            const char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t code = 0;
                    if (!hex4(code)) return false;
                    if (code >= 0xd800 && code < 0xdc00) {
                        std::uint32_t low = 0;
                        // A high surrogate is only half a character and must be followed at once
                        // by an escaped low one.
                        if (text_.substr(at_, 2) != "\\u") return fail();
                        at_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xdc00 || low >= 0xe000) return fail();
                        // Each half carries ten bits: d83d and de00 give 0x10000 + 0xf400 + 0x200
                        // = 0x1f600.
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    } else if (code >= 0xdc00 && code < 0xe000) {
                        return fail();
                    }
                    utf8(out, code);
                    break;
                }
                // Steps back so that the error names the unknown escape letter, not the byte after
                // it.
                default: --at_; return fail();
            }
        }
    }

    bool number(Value& value) {
        const std::size_t start = at_;
        const auto digits = [&] {
            const std::size_t from = at_;
            while (more() && peek() >= '0' && peek() <= '9') ++at_;
            return at_ > from;
        };
        if (peek() == '-') ++at_;
        // A leading zero stands alone: for "01" only "0" is taken, and the caller then refuses the
        // "1" as neither a separator nor an end.
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            return fail();
        }
        // Whole describes the way the number is written, not its value: "5" is whole, while "5.0"
        // and "1e3" are not.
        value.whole = true;
        if (peek() == '.') {
            ++at_;
            if (!digits()) return fail();
            value.whole = false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-') ++at_;
            if (!digits()) return fail();
            value.whole = false;
        }
        value.kind = Value::Kind::Number;
        // The text is kept as written, so that converting it is left to the view.
        value.text = std::string(text_.substr(start, at_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t errorAt_ = 0;
};

// What the JSON reader parsed, as the machine mapping sees it: no lines.
struct JsonView {
    using Node = const Value*;
    // This view has no line(), so a template that serves both views must check this constant at
    // compile time before asking for one.
    static constexpr bool hasLines = false;
    static constexpr bool namesHeadings = false;

    // Nodes point into the parsed tree, which must stay alive and unchanged while the view is
    // used.
    Node member(Node object, std::string_view key) const { return object->member(key); }
    template <class Visit>
    void eachMember(Node object, Visit&& visit) const {
        for (std::size_t i = 0; i < object->names.size(); ++i) {
            // A visitor that returns false ends the walk early.
            if (!visit(object->names[i], &object->items[i])) return;
        }
    }
    bool isTable(Node node) const { return node->kind == Value::Kind::Object; }
    std::optional<std::size_t> rowCount(Node node) const {
        // One element that is not an object disqualifies the whole array; an empty array passes
        // and counts zero rows.
        const bool tables = node->kind == Value::Kind::Array &&
                            std::all_of(node->items.begin(), node->items.end(),
                                        [](const Value& row) { return row.kind == Value::Kind::Object; });
        if (!tables) return std::nullopt;
        return node->items.size();
    }
    Node row(Node node, std::size_t i) const { return &node->items[i]; }
    const std::string* text(Node node) const { return node->kind == Value::Kind::String ? &node->text : nullptr; }
    std::optional<double> number(Node node, std::string_view) const {
        if (node->kind != Value::Kind::Number) return std::nullopt;
        return parseDecimalText(node->text);
    }
    // A whole number's value, saturated at 2^32 either way.
    std::optional<std::int64_t> whole(Node node) const {
        if (node->kind != Value::Kind::Number || !node->whole) return std::nullopt;
        const std::string_view text = node->text;
        const bool negative = !text.empty() && text.front() == '-';
        std::int64_t value = 0;
        for (const char c : text.substr(negative ? 1 : 0)) {
            // Capping at every digit keeps the product within 64 bits however long the number is:
            // at most 2^32 * 10 + 9 before the cap. The loop can assume digits only, because a
            // whole number's text holds nothing else after its sign.
            value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
        }
        return negative ? -value : value;
    }
};

}  // namespace

// The offset is written only on failure, and only when the caller passed somewhere to put it.
std::optional<JsonValue> readJson(std::string_view text, std::size_t* errorAt) {
    JsonValue root;
    Parser parser(text);
    if (parser.document(root)) return root;
    if (errorAt != nullptr) *errorAt = parser.errorAt();
    return std::nullopt;
}

std::variant<MachineDescription, MachineFileError> readMachineJson(std::string_view text) {
    // The size is checked before any parsing, so an oversized text costs no tree.
    if (auto refused = machine_mapping::tooLarge(text)) return *refused;
    Value root;
    Parser parser(text);
    if (!parser.document(root)) {
        const std::string at = std::to_string(parser.errorAt());
        return MachineFileError{0, "", "machine.error.json", {at}, "is not JSON (at byte " + at + ")"};
    }
    if (root.kind != Value::Kind::Object) {
        return MachineFileError{0, "", "machine.error.notObject", {}, "must be a JSON object"};
    }
    // root lives until this call returns, which keeps the pointers handed to the mapping valid
    // throughout.
    return machine_mapping::readMachine(JsonView{}, &root);
}

}  // namespace pachisim
