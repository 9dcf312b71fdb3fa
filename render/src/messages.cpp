// Lookup in the two catalogues, read once from the texts built into the
// library. A catalogue line is "key = text"; "#" starts a comment line;
// in the text, "\n" is a line break and "\\" a backslash.

#include "pachisim/render/messages.hpp"

#include <array>
#include <map>

namespace pachisim::render {

// The catalogue files, built in by CMake (messages_data.cpp).
extern const std::string_view kJapaneseCatalogue;
extern const std::string_view kEnglishCatalogue;

namespace {

struct Catalogue {
    std::map<std::string, std::string, std::less<>> texts;
    std::vector<std::string> keys;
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

Catalogue parse(std::string_view text) {
    Catalogue c;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t equals = line.find(" = ");
        if (equals == std::string_view::npos) continue;
        std::string key(trimmed(line.substr(0, equals)));
        if (c.texts.emplace(key, unescaped(line.substr(equals + 3))).second) c.keys.push_back(std::move(key));
    }
    return c;
}

const Catalogue& catalogue(Language language) {
    static const std::array<Catalogue, 2> catalogues = {parse(kJapaneseCatalogue), parse(kEnglishCatalogue)};
    return catalogues[language == Language::Japanese ? 0 : 1];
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
    return found == c.texts.end() ? key : std::string_view(found->second);
}

namespace {

// `pattern` with "{k}" replaced by arguments[k] and "{{" by "{".
template <class Arguments>
std::string substituted(std::string_view pattern, const Arguments& arguments) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 1 < pattern.size() && pattern[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (pattern[i] == '{') {
            const std::size_t close = pattern.find('}', i);
            std::size_t index = 0;
            bool digits = close != std::string_view::npos && close > i + 1;
            for (std::size_t k = i + 1; digits && k < close; ++k) {
                digits = pattern[k] >= '0' && pattern[k] <= '9';
                index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
            }
            if (digits && index < arguments.size()) {
                out += *(arguments.begin() + static_cast<std::ptrdiff_t>(index));
                i = close;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace

std::string message(Language language, std::string_view key, std::initializer_list<std::string_view> arguments) {
    return substituted(message(language, key), arguments);
}

std::string message(Language language, std::string_view key, const std::vector<std::string>& arguments) {
    return substituted(message(language, key), arguments);
}

std::string countedMessage(Language language, std::string_view key, long long count) {
    const std::string full = std::string(key) + (count == 1 ? ".one" : ".other");
    return message(language, full, {std::to_string(count)});
}

std::vector<std::string> messageKeys(Language language) { return catalogue(language).keys; }

std::string_view catalogueText(Language language) {
    return language == Language::Japanese ? kJapaneseCatalogue : kEnglishCatalogue;
}

}  // namespace pachisim::render
