// The texts a person reads, in Japanese and in English: one catalogue per
// language (render/messages/ja.txt and en.txt, built into the library), the
// same for the command line, the plots and the browser page. A message is
// found by its key; "{0}", "{1}", ... in it stand for the arguments.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::render {

enum class Language : std::uint8_t { Japanese, English };

// "ja" or "en"; none for anything else.
std::optional<Language> languageByName(std::string_view name);

// "ja" or "en".
std::string_view languageName(Language language);

// The language the locale variables ask for: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty decides; "ja" or "ja_..."
// gives Japanese, anything else English. Null pointers count as unset.
Language languageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The message `key` in `language`; the key itself when the catalogue lacks it
// (a test checks that both catalogues have every key).
std::string_view message(Language language, std::string_view key);

// The message with "{k}" replaced by the k-th argument, as
// analysis::substituted does it ("{{" is a "{", "}}" a "}").
std::string message(Language language, std::string_view key, std::initializer_list<std::string_view> arguments);
std::string message(Language language, std::string_view key, const std::vector<std::string>& arguments);

// A count with its noun: the message KEY.one for exactly 1, KEY.other for
// any other count, with the count as its argument {0} ("3 days", "3日").
std::string countedMessage(Language language, std::string_view key, long long count);

// Every key of a catalogue, in the order of its file.
std::vector<std::string> messageKeys(Language language);

// The whole catalogue as "key = text" lines, as its file has it (for the browser page).
std::string_view catalogueText(Language language);

}  // namespace pachisim::render
