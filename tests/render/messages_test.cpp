// The message catalogues: both languages have the same keys with the same
// arguments, lookup and arguments, and the language the locale asks for.
#include "pachisim/render/messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "pachisim/analysis/grid.hpp"
#include "pachisim/analysis/sweep.hpp"

namespace pachisim::render {
namespace {

// The "{k}" arguments a message uses.
std::set<std::string> argumentsOf(std::string_view text) {
    // A set ignores order and repetition, so a translation may move an argument or use it twice.
    // The braces stay in the entries, and an opening brace with no closing one after it adds
    // nothing.
    std::set<std::string> arguments;
    for (std::size_t i = text.find('{'); i != std::string_view::npos; i = text.find('{', i + 1)) {
        const std::size_t close = text.find('}', i);
        // emplace builds the string in place; insert would not compile, because a string_view
        // converts to a string only explicitly.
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
    // The sets have already dropped repeated keys, so only comparing sizes with the original lists
    // reveals a duplicate.
    EXPECT_EQ(ja.size(), jaKeys.size()) << "a key appears twice in ja.txt";
    EXPECT_EQ(en.size(), enKeys.size()) << "a key appears twice in en.txt";
    for (const std::string& key : enKeys) {
        EXPECT_EQ(argumentsOf(message(Language::Japanese, key)), argumentsOf(message(Language::English, key)))
            << key;
    }
}

// Every text with arguments is a pattern as fmt writes them, each "{k}" its k-th argument.
TEST(Messages, EveryTextWithArgumentsIsAPattern) {
    std::vector<std::string> arguments;
    for (int k = 0; k < 10; ++k) arguments.push_back("<" + std::to_string(k) + ">");
    for (Language l : {Language::Japanese, Language::English}) {
        for (const std::string& key : messageKeys(l)) {
            const std::string text(message(l, key));
            const std::set<std::string> groups = argumentsOf(text);
            const auto placeholder = [](const std::string& g) {
                return g.size() > 2 && g.find_first_not_of("0123456789", 1) == g.size() - 1;
            };
            if (!std::all_of(groups.begin(), groups.end(), placeholder)) {
                // Braces of its own ("W_{t−1}"): a text read without arguments, so it has none.
                EXPECT_TRUE(std::none_of(groups.begin(), groups.end(), placeholder)) << key;
                continue;
            }
            std::string expected = text;
            for (int k = 0; k < 10; ++k) {
                const std::string written = "{" + std::to_string(k) + "}";
                for (std::size_t at; (at = expected.find(written)) != std::string::npos;)
                    expected.replace(at, written.size(), arguments[static_cast<std::size_t>(k)]);
            }
            EXPECT_EQ(message(l, key, arguments), expected) << key;
        }
    }
}

TEST(Messages, LookupAndArguments) {
    EXPECT_EQ(message(Language::Japanese, "language.name"), "日本語");
    EXPECT_EQ(message(Language::English, "language.name"), "English");
    EXPECT_EQ(message(Language::English, "no.such.key"), "no.such.key");
    EXPECT_EQ(message(Language::English, "no.{0}.{1}.{{x}}", {"a", "b"}), "no.a.b.{x}");
    // Arguments are never read as patterns; a placeholder past them stays as written.
    EXPECT_EQ(message(Language::English, "{1} and {0}", {"{1}", "}{"}), "}{ and {1}");
    EXPECT_EQ(message(Language::English, "{0}: {1}", {"here"}), "here: {1}");
    EXPECT_EQ(message(Language::English, "W_{t-1}", {}), "W_{t-1}");  // no arguments: not read
    EXPECT_EQ(message(Language::English, "{0} {x} {} {12345} {0", {"a"}), "a {x} {} {12345} {0");
}

// The first variable that is neither null nor empty decides, in the order LC_ALL, LC_MESSAGES,
// LANG. So "C" gives English although LANG asks for Japanese, while empty strings let "ja"
// through. The case "jam" shows that starting with the letters ja is not enough.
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

// The analysis library writes its usage errors in English and names the
// same message in the catalogues, which the front ends show.
TEST(Messages, AnalysisErrorsAreTheCataloguesMessages) {
    std::vector<analysis::Error> errors;
    for (const char* vary : {"spin-rate", "speed=1:2:1", "spin-rate=1:2", "spin-rate=a:2:1", "spin-rate=1:2:0",
                             "spin-rate=3:2:1", "spin-rate=0:5000:1", "spin-rate=0.0000000000000001:1:1"})
        errors.push_back(analysis::parseVary(vary).error());
    const ParameterTexts defaults = defaultParameterTexts();
    const auto plan = [&](const char* vary, std::int64_t runs, const char* days) {
        ParameterTexts texts = defaults;
        texts[Condition::DayCount] = days;
        return analysis::planSweep(texts, analysis::parseVary(vary).value(), runs).error();
    };
    errors.push_back(plan("spin-rate=14:16:1", 10, "10"));       // a grid value breaks its rule
    errors.push_back(plan("spin-rate=16:17:1", 0, "10"));        // runs
    errors.push_back(plan("spin-rate=16:1015:1", 1001, "10"));   // runs in all
    errors.push_back(plan("spin-rate=16:45:1", 1200, "1000"));   // spins
    errors.push_back(plan("spin-rate=16:17:1", 1, "1"));         // days for the standard error
    for (const analysis::Error& e : errors) {
        SCOPED_TRACE(e.message);
        ASSERT_FALSE(e.key.empty());
        EXPECT_EQ(message(Language::English, e.key, e.arguments), e.message);
        EXPECT_NE(message(Language::Japanese, e.key, e.arguments), e.key);
    }
}

}  // namespace
}  // namespace pachisim::render
