// The message catalogues: both languages have the same keys with the same
// arguments, lookup and arguments, and the language the locale asks for.
#include "pachisim/render/messages.hpp"

#include <gtest/gtest.h>

#include <set>

namespace pachisim::render {
namespace {

// The "{k}" arguments a message uses.
std::set<std::string> argumentsOf(std::string_view text) {
    std::set<std::string> arguments;
    for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
        const std::size_t close = text.find('}', i);
        if (close != std::string_view::npos) arguments.emplace(text.substr(i, close - i + 1));
    }
    return arguments;
}

TEST(Messages, BothLanguagesHaveEveryKeyWithTheSameArguments) {
    const auto ja = messageKeys(Language::Japanese);
    const auto en = messageKeys(Language::English);
    const std::set<std::string> jaKeys(ja.begin(), ja.end()), enKeys(en.begin(), en.end());
    for (const std::string& key : enKeys) EXPECT_TRUE(jaKeys.count(key)) << "ja.txt lacks " << key;
    for (const std::string& key : jaKeys) EXPECT_TRUE(enKeys.count(key)) << "en.txt lacks " << key;
    EXPECT_EQ(ja.size(), jaKeys.size()) << "a key appears twice in ja.txt";
    EXPECT_EQ(en.size(), enKeys.size()) << "a key appears twice in en.txt";
    for (const std::string& key : enKeys) {
        EXPECT_EQ(argumentsOf(message(Language::Japanese, key)), argumentsOf(message(Language::English, key)))
            << key;
    }
}

TEST(Messages, LookupAndArguments) {
    EXPECT_EQ(message(Language::Japanese, "language.name"), "日本語");
    EXPECT_EQ(message(Language::English, "language.name"), "English");
    EXPECT_EQ(message(Language::English, "no.such.key"), "no.such.key");
    EXPECT_EQ(message(Language::English, "no.{0}.{1}.{{x}", {"a", "b"}), "no.a.b.{x}");
}

TEST(Messages, LanguageFromLocale) {
    struct Case { const char* lcAll; const char* lcMessages; const char* lang; Language expected; };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, Language::English},
        {nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese},
        {"", "", "ja", Language::Japanese},
        {"C", nullptr, "ja_JP.UTF-8", Language::English},  // LC_ALL decides
        {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", Language::Japanese},
        {nullptr, nullptr, "jam", Language::English},
    };
    for (const Case& c : cases) EXPECT_EQ(languageFromLocale(c.lcAll, c.lcMessages, c.lang), c.expected);
    EXPECT_EQ(languageByName("ja"), Language::Japanese);
    EXPECT_EQ(languageByName("de"), std::nullopt);
}

}  // namespace
}  // namespace pachisim::render
