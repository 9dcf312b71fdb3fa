// Machines in JSON: a small reader of JSON text (RFC 8259) that keeps each
// number's text (json_reader.hpp), then the rules of machine files on what
// it read.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "pachisim/json_reader.hpp"
#include "pachisim/machine_file.hpp"
#include "machine_keys.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim {
namespace {

using Value = JsonValue;

// Reads one JSON document; false, with the byte where it went wrong, when
// the text is not JSON.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool document(Value& value) {
        space();
        if (!parse(value, 0)) return false;
        space();
        return at_ == text_.size() || fail();
    }

    std::size_t errorAt() const { return errorAt_; }

private:
    static constexpr int kMostDepth = 32;  // far deeper than a machine's three levels

    bool fail() {
        errorAt_ = at_;
        return false;
    }
    bool more() const { return at_ < text_.size(); }
    char peek() const { return more() ? text_[at_] : '\0'; }
    void space() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return fail();
        at_ += word.size();
        return true;
    }

    bool parse(Value& value, int depth) {
        if (depth > kMostDepth) return fail();
        switch (peek()) {
            case '{': return object(value, depth);
            case '[': return array(value, depth);
            case '"': value.kind = Value::Kind::String; return string(value.text);
            case 't': value.kind = Value::Kind::Boolean; return literal("true");
            case 'f': value.kind = Value::Kind::Boolean; return literal("false");
            case 'n': value.kind = Value::Kind::Null; return literal("null");
            default: return number(value);
        }
    }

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
                        if (text_.substr(at_, 2) != "\\u") return fail();
                        at_ += 2;
                        if (!hex4(low)) return false;
                        if (low < 0xdc00 || low >= 0xe000) return fail();
                        code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    } else if (code >= 0xdc00 && code < 0xe000) {
                        return fail();
                    }
                    utf8(out, code);
                    break;
                }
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
        if (peek() == '0') {
            ++at_;
        } else if (!digits()) {
            return fail();
        }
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
        value.text = std::string(text_.substr(start, at_ - start));
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t errorAt_ = 0;
};

// A whole number's text as an int32, saturated far outside every limit.
std::int32_t wholeValue(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    std::int64_t value = 0;
    for (const char c : text.substr(negative ? 1 : 0)) {
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -2147483647 - 1, 2147483647));
}

MachineFileError keyError(std::string key, std::string messageKey, std::vector<std::string> arguments,
                          std::string english) {
    return MachineFileError{0, std::move(key), std::move(messageKey), std::move(arguments), std::move(english)};
}

struct Reader {
    std::optional<MachineFileError> error;

    void fail(std::string key, const char* messageKey, std::vector<std::string> arguments, std::string english) {
        if (!error) error = keyError(std::move(key), messageKey, std::move(arguments), std::move(english));
    }

    void onlyKeys(const Value& object, const std::string& prefix, std::span<const std::string_view> allowed) {
        for (const std::string& name : object.names) {
            if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
                fail(prefix + name, "machine.error.unknownKey", {}, "is not a key of a machine file");
                return;
            }
        }
    }

    const Value* member(const Value& object, const std::string& prefix, std::string_view key, bool required) {
        if (const Value* value = object.member(key)) return value;
        if (required) fail(prefix + std::string(key), "machine.error.required", {}, "is required");
        return nullptr;
    }

    std::optional<std::int32_t> whole(const Value& object, const std::string& prefix, std::string_view key,
                                      bool required) {
        const Value* value = member(object, prefix, key, required);
        if (value == nullptr) return std::nullopt;
        if (value->kind != Value::Kind::Number || !value->whole) {
            fail(prefix + std::string(key), "machine.error.notWhole", {},
                 "must be a whole number (such as 40, not 40.0)");
            return std::nullopt;
        }
        return wholeValue(value->text);
    }

    std::optional<double> number(const Value& object, std::string_view key, bool required) {
        const Value* value = member(object, "", key, required);
        if (value == nullptr) return std::nullopt;
        if (value->kind != Value::Kind::Number) {
            fail(std::string(key), "machine.error.notNumber", {}, "must be a number");
            return std::nullopt;
        }
        return parseDecimalText(value->text);
    }

    std::optional<std::string> text(const Value& object, std::string_view key, bool required) {
        const Value* value = member(object, "", key, required);
        if (value == nullptr) return std::nullopt;
        if (value->kind != Value::Kind::String) {
            fail(std::string(key), "machine.error.notString", {}, "must be a text in quotes");
            return std::nullopt;
        }
        return value->text;
    }

    std::optional<std::vector<OutcomeRow>> table(const Value& root, std::string_view key, bool required) {
        const std::string name(key);
        const Value* rows = member(root, "", key, required);
        if (rows == nullptr) return std::nullopt;
        const bool tables = rows->kind == Value::Kind::Array &&
                            std::all_of(rows->items.begin(), rows->items.end(),
                                        [](const Value& row) { return row.kind == Value::Kind::Object; });
        if (!tables) {
            fail(name, "machine.error.notTables", {name}, "must be rows written as [[" + name + "]]");
            return std::nullopt;
        }
        std::vector<OutcomeRow> result;
        for (std::size_t i = 0; i < rows->items.size() && !error; ++i) {
            const Value& row = rows->items[i];
            const std::string prefix = name + "[" + std::to_string(i + 1) + "].";
            onlyKeys(row, prefix, machine_keys::row);
            OutcomeRow r;
            r.share = whole(row, prefix, "share", true).value_or(0);
            r.rounds = whole(row, prefix, "rounds", true).value_or(0);
            if (const Value* next = member(row, prefix, "next", true)) {
                const bool text = next->kind == Value::Kind::String;
                if (text && next->text == "high") {
                    r.next = PlayMode::ProbabilityChange;
                } else if (text && next->text == "short") {
                    r.next = PlayMode::TimeShortening;
                } else {
                    fail(prefix + "next", "machine.error.next", {}, "must be \"high\" or \"short\"");
                }
            }
            r.highSpins = whole(row, prefix, "high-spins", false);
            r.shortSpins = whole(row, prefix, "short-spins", false);
            result.push_back(r);
        }
        return result;
    }
};

}  // namespace

std::optional<JsonValue> readJson(std::string_view text, std::size_t* errorAt) {
    JsonValue root;
    Parser parser(text);
    if (parser.document(root)) return root;
    if (errorAt != nullptr) *errorAt = parser.errorAt();
    return std::nullopt;
}

std::variant<MachineDescription, MachineFileError> readMachineJson(std::string_view text) {
    if (text.size() > machineLimits::fileBytes) {
        const std::string most = std::to_string(machineLimits::fileBytes / 1024);
        return keyError("", "machine.error.tooLarge", {most}, "is over " + most + " KiB");
    }
    Value root;
    Parser parser(text);
    if (!parser.document(root)) {
        const std::string at = std::to_string(parser.errorAt());
        return keyError("", "machine.error.json", {at}, "is not JSON (at byte " + at + ")");
    }
    if (root.kind != Value::Kind::Object) return keyError("", "machine.error.notObject", {}, "must be a JSON object");
    Reader reader;
    reader.onlyKeys(root, "", machine_keys::top);
    MachineDescription d;
    if (auto name = reader.text(root, "name", true)) d.name = *name;
    if (auto description = reader.text(root, "description", false)) d.description = *description;
    if (auto odds = reader.number(root, "normal-odds", true)) d.normalOdds = *odds;
    d.highOdds = reader.number(root, "high-odds", false);
    d.shortOdds = reader.number(root, "short-odds", false);
    if (auto scale = reader.whole(root, "", "lottery-scale", false)) d.lotteryScale = *scale;
    if (auto rows = reader.table(root, "normal-outcome", true)) d.normalOutcome = *rows;
    d.supportOutcome = reader.table(root, "support-outcome", false);
    if (auto cap = reader.whole(root, "", "high-spin-cap", false)) d.highSpinCap = *cap;
    if (auto spins = reader.whole(root, "", "short-spins", false)) d.shortSpins = *spins;
    d.shortSpinsAfterCap = reader.whole(root, "", "short-spins-after-cap", false);
    if (auto balls = reader.number(root, "balls-per-round", false)) d.ballsPerRound = *balls;
    if (const Value* trigger = reader.member(root, "", "time-trigger", false)) {
        if (trigger->kind == Value::Kind::Object) {
            reader.onlyKeys(*trigger, "time-trigger.", machine_keys::timeTrigger);
            const auto normal = reader.whole(*trigger, "time-trigger.", "normal-spins", true);
            const auto spins = reader.whole(*trigger, "time-trigger.", "short-spins", true);
            if (normal && spins) d.timeTrigger = TimeTrigger{*normal, *spins};
        } else {
            reader.fail("time-trigger", "machine.error.notTable", {}, "must be a table, [time-trigger]");
        }
    }
    if (reader.error) return *reader.error;
    if (const auto problem = checkMachineDescription(d)) {
        return keyError(problem->key, problem->messageKey, problem->arguments, problem->english);
    }
    return d;
}

}  // namespace pachisim
