// `pachisim run` and the program's conventions: the known runs through the
// command line, JSON keys, rule messages, usage errors, seeds, help.
#include "cli_runner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "pachisim/fields.hpp"
#include "support/known_runs.hpp"

namespace pachisim::cli {
namespace {

using testing::Outcome;

// Drives the command line through runArgs with its defaults: English texts and a stderr that is
// not a terminal. The tests below therefore expect no progress output on stderr, and one that
// wants Japanese has to pass --lang=ja itself.
Outcome run(const std::vector<std::string>& args) { return testing::runArgs(args); }

// The machine's reference figures, seeded with 5489, through the command line.
TEST(RunCommand, WholeRunsSeeded5489AsJson) {
    for (const testsupport::KnownRun& c : testsupport::knownRuns()) {
        std::vector<std::string> args{"run", "--seed=5489", "--format=json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome o = run(args);
        SCOPED_TRACE(o.out);
        // ASSERT leaves the whole test at the first failing run, because the parse below would
        // throw on output that is not JSON.
        ASSERT_EQ(o.code, 0);
        EXPECT_EQ(o.err, "");
        const auto json = nlohmann::json::parse(o.out);
        EXPECT_EQ(json["seed"], 5489);
        const auto& r = json["results"];
        // The figures are compared by position, so this order has to match that of figuresInOrder.
        const std::vector<int> figures{r["longestChain"], r["averagePayout"], r["bestWin"],
                                       r["averageInvestment"], r["maxInvestment"], r["averageNetGain"]};
        const auto expected = figuresInOrder(c.results);
        EXPECT_EQ(figures, std::vector<int>(expected.begin(), expected.end()));
    }
}

TEST(RunCommand, JsonHasParametersAndKeyOrder) {
    // 1e999 is beyond the range of a double and reads as infinity, which still satisfies the rule
    // "above 15". JSON has no number for it, hence the string "Infinity" expected below. No
    // exchange rate is given, so the 3.0 is the default.
    const Outcome o = run({"run", "--seed=1", "--format=json", "--spin-rate=1e999", "--days=2"});
    ASSERT_EQ(o.code, 0);
    // ordered_json keeps the keys as printed. Plain json would sort them to parameters, results,
    // seed and hide the real order.
    const auto json = nlohmann::ordered_json::parse(o.out);
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"seed", "parameters", "results"}));
    EXPECT_EQ(json["parameters"]["spinRate"], "Infinity");
    EXPECT_EQ(json["parameters"]["exchangeRate"], 3.0);
    EXPECT_EQ(json["parameters"]["dayCount"], 2);
}

TEST(RunCommand, BrokenRuleGivesItsMessageAndExitCode1) {
    struct Case { std::vector<std::string> args; const char* message; };
    // Values that can be read but break a rule exit with 1, not with the 2 of a usage error. This
    // holds even for 99999999999 days, which is too large for 32 bits. The spin rate of 15 shows
    // that its bound is exclusive.
    const Case cases[] = {
        {{"--support-delta=-10.5"}, "pachisim: --support-delta: 時短増減：－１０～１０の間の数字を半角で入力してください (support delta: a number from -10 to 10)\n"},
        {{"--spin-rate=15"}, "pachisim: --spin-rate: 回転率：１５より大きい数字を半角で入力してください (spin rate: a number above 15)\n"},
        {{"--exchange-rate=", "--days=0"},  // first rule only; an empty text reads as 0
         "pachisim: --exchange-rate: 換金率：0<換金率≦4の数字を半角で入れてください (exchange rate: a number above 0 and at most 4)\n"},
        {{"--days=99999999999"}, "pachisim: --days: 日数：１～１０００の整数を半角で入力してください (days: a whole number from 1 to 1000)\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"run", "--seed=1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome o = run(args);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, "");
        // Comparing all of stderr also proves that only one rule is reported: a second message for
        // --days=0 would make this fail.
        EXPECT_EQ(o.err, c.message);
    }
    // In Japanese the form's message stands alone, exactly as the form shows it.
    const Outcome ja = run({"run", "--seed=1", "--spin-rate=15", "--lang=ja"});
    EXPECT_EQ(ja.code, 1);
    EXPECT_EQ(ja.err, "pachisim: --spin-rate: 回転率：１５より大きい数字を半角で入力してください\n");
}

TEST(RunCommand, UsageErrorsExitWith2AndAHint) {
    // The seed 4294967296 is 2^32, one more than the largest accepted seed.
    const std::vector<std::vector<std::string>> cases = {
        {"run", "--bogus"},                 // unknown option
        {"run", "--days"},                  // missing value
        {"run", "--seed=-1"},               // negative seed
        {"run", "--seed=4294967296"},       // beyond 32 bits
        {"run", "--seed=12x"},              // not a number
        {"run", "--seed="},                 // empty seed
        {"run", "--format=xml"},            // unknown format
        {"walk"},                           // unknown command
        {},                                 // no command
    };
    // expectUsageError does not fit here: it reads args.front(), which the empty case lacks, and
    // looks for the help of a particular command. Only "--help" is common to these hints.
    for (const auto& args : cases) {
        const Outcome o = run(args);
        SCOPED_TRACE(o.err);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("--help"), std::string::npos);
    }
}

TEST(RunCommand, SeedLimitsAndDefaultSeedIsShown) {
    EXPECT_EQ(run({"run", "--seed=4294967295", "--days=1"}).code, 0);
    EXPECT_EQ(run({"run", "--seed=0", "--days=1"}).code, 0);
    const Outcome o = run({"run", "--days=1", "--format=json"});
    ASSERT_EQ(o.code, 0);
    // Without --seed the value is not fixed, so only its kind is checked; a negative number, a
    // fraction or a string would fail.
    EXPECT_TRUE(nlohmann::json::parse(o.out)["seed"].is_number_unsigned());
}

TEST(RunCommand, TextShowsSeedParametersAndFigures) {
    const Outcome o = run({"run", "--seed=5489", "--days=1"});
    ASSERT_EQ(o.code, 0);
    for (const char* piece : {"seed 5489", "--seed=5489", "換金率", "回／千円", "最大連チャン", "32172", "平均収支"})
        EXPECT_NE(o.out.find(piece), std::string::npos) << piece;
}

TEST(Cli, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("run"), std::string::npos);
    const Outcome runHelp = run({"run", "--help"});
    EXPECT_EQ(runHelp.code, 0);
    EXPECT_NE(runHelp.out.find("--spin-rate"), std::string::npos);
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    // rfind from position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(version.out.rfind("pachisim ", 0), 0u);
}

}  // namespace
}  // namespace pachisim::cli
