// Lookup in the two catalogues, read once from the texts built into the
// library. A catalogue line is "key = text"; "#" starts a comment line;
// in the text, "\n" is a line break and "\\" a backslash.

#include "pachisim/render/messages.hpp"

#include <algorithm>
#include <deque>
#include <span>
#include <unordered_map>

#include "pachisim/analysis/placeholders.hpp"

namespace pachisim::render {

// The catalogue files, built in by CMake (messages_data.cpp).
extern const std::string_view kJapaneseCatalogue;
extern const std::string_view kEnglishCatalogue;

namespace {

// One catalogue as its text has it: each key with its text. Keys and texts
// without escapes point into the built-in text; only unescaped texts are
// copies.
struct Catalogue {
    std::unordered_map<std::string_view, std::string_view> texts;
    std::deque<std::string> unescapedTexts;
};

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string unescaped(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == 'n' || s[i + 1] == '\\')) {
            out += s[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Each entry line of a catalogue's text in the file's order, as
// `entry(key, text)` with the text as written (escapes not yet undone). A
// key may come again; its first line counts, as it always has.
template <class Entry>
void eachEntry(std::string_view text, Entry entry) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find(" = ");
        if (equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        entry(key, line.substr(equals + 3));
    }
}

Catalogue parse(std::string_view text) {
    Catalogue c;
    c.texts.reserve(1024);
    eachEntry(text, [&c](std::string_view key, std::string_view value) {
        if (c.texts.contains(key)) return;
        if (value.find('\\') != std::string_view::npos) value = c.unescapedTexts.emplace_back(unescaped(value));
        c.texts.emplace(key, value);
    });
    return c;
}

// The keys in the file's order, each once (messageKeys only).
std::vector<std::string> keysInOrder(std::string_view text) {
    std::vector<std::string> keys;
    std::vector<std::string_view> seen;
    eachEntry(text, [&](std::string_view key, std::string_view) {
        if (std::find(seen.begin(), seen.end(), key) != seen.end()) return;
        seen.push_back(key);
        keys.emplace_back(key);
    });
    return keys;
}

// Each language's catalogue is parsed the first time a text of that
// language is asked for, so a program that speaks one language never reads
// the other.
const Catalogue& catalogue(Language language) {
    if (language == Language::Japanese) {
        static const Catalogue japanese = parse(kJapaneseCatalogue);
        return japanese;
    }
    static const Catalogue english = parse(kEnglishCatalogue);
    return english;
}

}  // namespace

std::optional<Language> languageByName(std::string_view name) {
    if (name == "ja") return Language::Japanese;
    if (name == "en") return Language::English;
    return std::nullopt;
}

std::string_view languageName(Language language) { return language == Language::Japanese ? "ja" : "en"; }

Language languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        if (value == nullptr || *value == '\0') continue;
        const std::string_view v(value);
        return v.substr(0, 2) == "ja" && (v.size() == 2 || v[2] == '_' || v[2] == '.' || v[2] == '@')
                   ? Language::Japanese
                   : Language::English;
    }
    return Language::English;
}

std::string_view message(Language language, std::string_view key) {
    const Catalogue& c = catalogue(language);
    const auto found = c.texts.find(key);
    return found == c.texts.end() ? key : found->second;
}

std::string message(Language language, std::string_view key, std::initializer_list<std::string_view> arguments) {
    return analysis::substituted(message(language, key), std::span<const std::string_view>(arguments.begin(), arguments.size()));
}

std::string message(Language language, std::string_view key, const std::vector<std::string>& arguments) {
    return analysis::substituted(message(language, key), arguments);
}

std::string countedMessage(Language language, std::string_view key, long long count) {
    const std::string full = std::string(key) + (count == 1 ? ".one" : ".other");
    return message(language, full, {std::to_string(count)});
}

std::vector<std::string> messageKeys(Language language) { return keysInOrder(catalogueText(language)); }

std::string_view catalogueText(Language language) {
    return language == Language::Japanese ? kJapaneseCatalogue : kEnglishCatalogue;
}

}  // namespace pachisim::render
