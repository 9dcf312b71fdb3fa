// The one entry that answers a JSON request gives the command line's
// --format=json bytes for the same question, and reads every text by the
// command line's rules.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "exit_codes.hpp"
#include "exit_status.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/builtin_machines.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/answer.hpp"

namespace pachisim::cli::testing {
namespace {

using nlohmann::json;

// The command line that asks what `request` asks, its options named by the registry.
std::vector<std::string> argumentsOf(const json& request) {
    // The request must carry a question that the registry knows, because the pointer found here is
    // dereferenced at once to give the subcommand name.
    const analysis::Question* question = analysis::questionNamed(request.at("question").get<std::string>());
    std::vector<std::string> args = {std::string(question->name)};
    // nlohmann's default object keeps its keys sorted, so the options come out in key order,
    // whatever order the request was written in.
    for (const auto& [key, value] : request.items()) {
        if (key == "question") continue;
        std::string option;
        // A key is looked up in turn among the condition fields, the two keys named by hand below,
        // and the question's own options. A later match replaces an earlier one, so the question's
        // own option wins.
        for (const ConditionField& field : conditionFields)
            if (field.key == key) option = field.option;
        if (key == "machine") option = "machine";
        if (key == "ballsPer100Yen") option = "balls-per-100-yen";
        if (const analysis::QuestionOption* o = question->optionByKey(key)) option = o->name;
        // EXPECT rather than ASSERT, since gtest's fatal assertions return without a value and
        // this function returns a vector. A key without an option is recorded as a failure and the
        // loop goes on.
        EXPECT_FALSE(option.empty()) << key;
        // A list becomes the same option repeated, one argument per element in list order: two
        // changes under vs give two arguments. The elements must be strings, or get throws.
        if (value.is_array()) {
            for (const auto& element : value) args.push_back("--" + option + "=" + element.get<std::string>());
        } else {
            // dump() would keep the quotes around a string, so strings are taken by get and only
            // other values are dumped: the text "5" ends the argument as =5, and the number 7 as
            // =7.
            args.push_back("--" + option + "=" + (value.is_string() ? value.get<std::string>() : value.dump()));
        }
    }
    // Added last for every question, since the answers are compared with the JSON output and not
    // with the default one.
    args.push_back("--format=json");
    return args;
}

// Each request is asked twice, once through the command line built by argumentsOf and once through
// render::answer, and the outputs are compared as whole strings. A difference in spacing, key
// order or number format therefore fails as much as a wrong figure.
TEST(Answer, SameBytesAsTheCommandLinesJsonForEveryQuestion) {
    // The second entry of the built-in list, so the list must hold at least two machines.
    const std::string otherMachine(builtinMachines()[1].id);
    // The seeds come as text, as a JSON number and with a plus sign, and the bankroll with a comma
    // and a unit, so that the reading of texts is compared too. The inner braces after vs make a
    // JSON list even with one element, which is the form a request needs there.
    const std::vector<json> requests = {
        {{"question", "run"}, {"seed", "5"}, {"spinRate", "22"}},
        {{"question", "run"}, {"seed", 7}, {"ballsPer100Yen", "28"}, {"dayCount", "30"}},
        {{"question", "run"}, {"seed", "+9"}, {"machine", otherMachine}, {"dayCount", "20"}},
        {{"question", "days"}, {"seed", "3"}, {"machine", otherMachine}, {"ballsPerRound", "50"}, {"ballsPer100Yen", "27.5"},
         {"dayCount", "3"}},
        {{"question", "days"}, {"seed", "7"}, {"dayCount", "4"}, {"playHours", "2"}},
        {{"question", "sweep"}, {"seed", "1"}, {"vary", "spin-rate=18:22:2"}, {"runs", "3"}, {"dayCount", "5"}},
        {{"question", "risk"}, {"seed", "3"}, {"runs", "4"}, {"dayCount", "10"}, {"bankroll", "10,000円"}},
        {{"question", "compare"}, {"seed", "9"}, {"vs", {"spin-rate=22", "carry-over=0"}}, {"runs", "3"}, {"dayCount", "6"}},
        {{"question", "compare"}, {"seed", "2"}, {"vs", {"machine=" + otherMachine}}, {"runs", "2"}, {"dayCount", "3"}},
        {{"question", "measured"}, {"seed", "1"}, {"spins", "60"}, {"yen", "3000"}, {"breakEven", "18"}},
        {{"question", "measured"}, {"seed", "4"}, {"spins", "100"}, {"yen", "5000"}, {"runs", "2"}, {"dayCount", "3"},
         {"playHours", "1"}},
        {{"question", "table"}, {"seed", "4"}, {"runs", "1"}, {"dayCount", "2"}, {"playHours", "1"}},
    };
    // An ASSERT that fails inside the loop ends the whole test, so the requests after it are not
    // tried.
    for (const json& request : requests) {
        SCOPED_TRACE(request.dump());
        const Outcome cli = runArgs(argumentsOf(request));
        ASSERT_EQ(cli.code, 0) << cli.err;
        // Both entries are checked: the parsed object here, and below the same request as text,
        // which has to be parsed first.
        EXPECT_EQ(render::answer(request), cli.out);
        EXPECT_EQ(render::answer(std::string_view(request.dump())), cli.out);
    }
}

TEST(Answer, RefusesWhatTheCommandLineRefusesWithItsMessageKey) {
    struct Case {
        json request;
        const char* key;
    };
    // Several rows sit just past a limit. The seed 4294967296 is 2^32, one more than a 32-bit
    // unsigned number holds. The last sweep has two grid values, 16 and 17, so 100000 runs each
    // make 200000 runs; that is below the sweep's limit of 1000000 runs, so the limit on spins is
    // the one that refuses it.
    const std::vector<Case> cases = {
        {{{"question", "risk"}, {"seed", "1"}, {"runs", " 5"}}, "error.notWholeNumber"},
        {{{"question", "risk"}, {"seed", "1"}, {"runs", "0"}}, "error.outOfRange"},
        {{{"question", "run"}, {"seed", "4294967296"}}, "error.outOfRange"},
        {{{"question", "run"}, {"seed", "0x10"}}, "error.notWholeNumber"},
        {{{"question", "sweep"}, {"seed", "1"}, {"vary", "spin-rate=18:22:2"}, {"precision", "-1"}}, "error.precision"},
        {{{"question", "run"}, {"seed", "1"}, {"ballsPer100Yen", "20"}}, "error.ballsPer100Yen.range"},
        {{{"question", "run"}, {"seed", "1"}, {"ballsPer100Yen", "28"}, {"exchangeRate", "3"}},
         "error.ballsPer100Yen.withRate"},
        {{{"question", "sweep"}, {"seed", "1"}, {"vary", "spin-rate=18:22:2"}, {"spinRate", "20"}}, "error.varyTwice"},
        {{{"question", "measured"}, {"seed", "1"}, {"spins", "10"}, {"yen", "1000"}, {"spinRate", "20"}},
         "error.measured.spinRate"},
        {{{"question", "run"}, {"seed", "1"}, {"machine", "no-such-machine"}}, "error.machine.unknown"},
        {{{"question", "sweep"}, {"seed", "1"}}, "error.required"},
        // Spins counted in billions, and in 億 in Japanese.
        {{{"question", "sweep"}, {"seed", "1"}, {"vary", "spin-rate=16:17:1"}, {"runs", "100000"}}, "error.sweep.spins"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.dump());
        // A refusal comes back as a JSON document with an error object, so it is parsed like a
        // normal answer.
        const json answered = json::parse(render::answer(c.request));
        EXPECT_EQ(answered["error"]["kind"], "usage");
        EXPECT_EQ(answered["error"]["key"], c.key);
        EXPECT_FALSE(answered["error"]["messageJa"].get<std::string>().empty());
        // The command line's message in each language is the same text.
        for (const auto& [lang, wording] : {std::pair{"--lang=en", "messageEn"}, std::pair{"--lang=ja", "messageJa"}}) {
            // The same arguments are run once per language; only the language option differs
            // between the two runs.
            const Outcome cli = runArgs(with(argumentsOf(c.request), {lang}));
            EXPECT_EQ(cli.code, 2);
            // The program name in front and the line break behind pin the whole message: a command
            // line message that merely began with the same words would not match.
            EXPECT_NE(cli.err.find("pachisim: " + answered["error"][wording].get<std::string>() + "\n"), std::string::npos)
                << cli.err;
        }
    }
}

// The shared table of readings, which every front end's tests read.
TEST(Answer, TheSharedReadingsAreTheCommandLines) {
    // Read from the source tree when the test runs, so the tree must still be at the path compiled
    // in.
    const json table = json::parse(testsupport::contentsOf(std::string(PACHISIM_SOURCE_DIR) + "/tests/support/readings.json"));
    // Without this an empty table would pass, as the loop below would check nothing.
    ASSERT_FALSE(table["rows"].empty());
    for (const json& row : table["rows"]) {
        SCOPED_TRACE(row.dump());
        // The other inputs a question needs for its row to be read. The table is const, and
        // nlohmann's operator[] on a const object requires the key to exist, so a question used in
        // a row needs its entry under "with".
        json request = table["with"][row["question"].get<std::string>()];
        request["question"] = row["question"];
        // Set after the copy, so the row's text replaces one that the shared inputs give for the
        // same key.
        request[row["key"].get<std::string>()] = row["text"];
        const json answered = json::parse(render::answer(request));
        // One of three things: "ok", "rule", or else the message key of the expected usage error,
        // which the last branch compares directly.
        const std::string reading = row["reading"];
        const Outcome cli = runArgs(argumentsOf(request));
        if (reading == "ok") {
            EXPECT_FALSE(answered.contains("error")) << answered.dump();
            EXPECT_EQ(cli.code, 0) << cli.err;
        } else if (reading == "rule") {
            // A text that reads well but breaks a field's rule is a different outcome from one
            // that cannot be read: its kind is "rule" and the exit code 1, against 2 for the usage
            // errors below. Its error is looked up under "message", not under a wording per
            // language.
            EXPECT_EQ(answered["error"]["kind"], "rule");
            EXPECT_EQ(cli.code, 1) << cli.err;
            EXPECT_NE(cli.err.find(answered["error"]["message"].get<std::string>()), std::string::npos) << cli.err;
        } else {
            EXPECT_EQ(answered["error"]["key"], reading);
            EXPECT_EQ(cli.code, 2) << cli.err;
            EXPECT_NE(cli.err.find(answered["error"]["messageEn"].get<std::string>()), std::string::npos) << cli.err;
        }
    }
}

TEST(Answer, ABrokenRuleNamesItsFieldAndTheFormsMessage) {
    // 15 is a well-formed number, so the refusal comes from the rule on the spin rate and not from
    // the reading of the text.
    const json answered = json::parse(render::answer(json{{"question", "risk"}, {"seed", "1"}, {"spinRate", "15"}}));
    EXPECT_EQ(answered["error"]["kind"], "rule");
    EXPECT_EQ(answered["error"]["field"], "spinRate");
    // The rule is given as a JSON number, and the same number passed to ruleMessage gives the
    // expected text.
    EXPECT_EQ(answered["error"]["rule"], 1);
    EXPECT_EQ(answered["error"]["message"], std::string(ruleMessage(1)));
}

// These go in as text, since some of them are not JSON at all and could not be built as a json
// value.
TEST(Answer, RefusesMalformedRequests) {
    struct Case {
        std::string request;
        const char* key;
    };
    // The two size rows are one byte over their limits. The oversized request is all spaces, which
    // is not valid JSON either, so the expected key also shows that the size is reported ahead of
    // the parse error. For a seed, true and 1.5 are refused, while the whole number 7 is accepted
    // in the test of equal bytes above.
    const std::vector<Case> cases = {
        {"not json", "error.request.notObject"},
        {"[1,2]", "error.request.notObject"},
        {R"({"seed":"1"})", "error.request.question"},
        {R"({"question":"machines"})", "error.request.question"},
        {R"({"question":"run","seed":"1","threads":"2"})", "error.request.unknownKey"},
        {R"({"question":"run","seed":"1","runs":"2"})", "error.request.unknownKey"},
        {R"({"question":"run","seed":true})", "error.request.notText"},
        {R"({"question":"run","seed":1.5})", "error.request.notText"},
        {R"({"question":"compare","seed":"1","vs":"spin-rate=22"})", "error.request.notList"},
        {R"({"question":"run","spinRate":")" + std::string(analysis::maxTextBytes + 1, '2') + R"("})",
         "error.textTooLong"},
        {std::string(analysis::maxRequestBytes + 1, ' '), "error.request.tooLarge"},
        {R"({"question":"run"})", "error.required"},  // no seed, and none from the caller
    };
    for (const Case& c : cases) {
        // Cut to 80 characters to keep the oversized requests out of the failure output; substr
        // gives shorter ones whole.
        SCOPED_TRACE(c.request.substr(0, 80));
        const json answered = json::parse(render::answer(std::string_view(c.request)));
        EXPECT_EQ(answered["error"]["key"], c.key);
    }
}

// The counterpart of the last row above: a request without a seed is refused when the caller gives
// none, and is answered here because the context holds one.
TEST(Answer, TheCallersSeedWhenTheRequestHasNone) {
    render::AnswerContext context;
    context.seed = 12345;
    // The context's seed must give the very answer that the same seed written in the request
    // gives.
    EXPECT_EQ(render::answer(json{{"question", "run"}, {"dayCount", "5"}}, context),
              render::answer(json{{"question", "run"}, {"dayCount", "5"}, {"seed", "12345"}}));
}

TEST(Answer, EveryQuestionOfTheRegistryIsACommandWithItsOptions) {
    for (const analysis::Question& question : analysis::questions()) {
        SCOPED_TRACE(question.name);
        const Outcome help = runArgs({std::string(question.name), "--help"});
        ASSERT_EQ(help.code, 0);
        for (const analysis::QuestionOption& option : question.options) {
            // The name of an entry of this kind is not looked for in the help; the conditions are
            // tested through their own fields elsewhere.
            if (option.kind == analysis::OptionKind::Conditions) continue;
            EXPECT_NE(help.out.find("--" + std::string(option.name)), std::string::npos) << option.name;
        }
    }
}

TEST(Answer, TheRegistrysInputsAreWhatARequestTakes) {
    const auto registry = render::registryJson();
    // Checked first, so that a question dropped from the JSON cannot go unnoticed by a loop that
    // only visits those present.
    ASSERT_EQ(registry["questions"].size(), analysis::questions().size());
    for (const auto& question : registry["questions"]) {
        SCOPED_TRACE(question["name"].get<std::string>());
        ASSERT_FALSE(question["inputs"].empty());
        for (const auto& input : question["inputs"]) {
            const std::string key = input["key"];
            SCOPED_TRACE(key);
            // Every input is a key of the request, and its default reads as given.
            json request{{"question", question["name"]}, {key, input.value("default", "x")}};
            // A plain text under a list input would be refused as error.request.notList, so these
            // inputs get a list of one change.
            if (input["kind"] == "textList") request[key] = json::array({"spin-rate=22"});
            // The request holds just the question and one input, so it may well fail for another
            // reason, such as a missing required input or the filler "x". The checks below sort
            // out which errors are allowed.
            const auto read = analysis::readRequest(request);
            EXPECT_TRUE(read.ok() || read.error().key != "error.request.unknownKey") << read.error().message;
            // A default is held to more than the filler: it must read without error, and the one
            // refusal allowed is that some other input is missing. Conditions are left out of this
            // stricter check.
            if (input.contains("default") && input["kind"] != "condition") {
                EXPECT_TRUE(read.ok() || read.error().key == "error.required") << read.error().message;
            }
            // A help text equal to its own key is taken as missing from the catalogue.
            EXPECT_NE(render::message(render::Language::English, input["help"].get<std::string>()),
                      input["help"].get<std::string>());
        }
    }
}

// The page's first texts of a question (each input's default, else its
// example, and the page's run count) make a request that plans: the form
// a player sees first asks a question the program answers.
TEST(Answer, ThePagesFirstTextsOfEveryQuestionPlan) {
    const auto registry = render::registryJson();
    for (const auto& question : registry["questions"]) {
        SCOPED_TRACE(question["name"].get<std::string>());
        json request{{"question", question["name"]}};
        for (const auto& input : question["inputs"]) {
            // Conditions are left out and so keep their defaults. Lists have no single text to
            // fill in; the one that compare needs is set after the loop.
            if (input["kind"] == "condition" || input["kind"] == "textList") continue;
            const std::string key = input["key"];
            // The order of choice matters: a positive page run count comes before the page text,
            // and that before the default. An input with none of these stays out of the request,
            // so the test fails if it is a required one.
            if (key == "runs" && question["pageRuns"] > 0) request[key] = std::to_string(question["pageRuns"].get<int>());
            else if (input.contains("pageText")) request[key] = input["pageText"];
            else if (input.contains("default")) request[key] = input["default"];
        }
        // compare's changes of B are the page's B side; one change here.
        if (question["name"] == "compare") request["vs"] = json::array({"spin-rate=21"});
        // Reading and planning are separate steps, and both must pass: limits such as a sweep's
        // number of spins are found only in planning. The ASSERT guards the dereference of the
        // result.
        const auto read = analysis::readRequest(request);
        ASSERT_TRUE(read.ok()) << read.error().message;
        const auto plan = analysis::planQuestion(*read);
        EXPECT_TRUE(plan.ok()) << plan.error().message;
    }
}

// The man pages' exit statuses are the table's: every code in its order, then
// the shell's code of an interrupted run, each with its text in both languages.
TEST(Answer, TheManPagesExitStatusesAreTheTableOfExitCodes) {
    for (const render::Language language : {render::Language::English, render::Language::Japanese}) {
        SCOPED_TRACE(render::languageName(language));
        const std::string section = exitStatusSection(language);
        // rfind with position 0 can match only at the start, so this checks that the section
        // begins with its heading.
        EXPECT_EQ(section.rfind("[" + std::string(render::message(language, "man.exitStatus")) + "]\n", 0), 0u);
        // Carried from one code to the next: each search starts where the last code was found, so
        // codes listed out of order fail.
        std::size_t at = 0;
        std::vector<ExitCode> listed(exitCodes.begin(), exitCodes.end());
        // The interrupted run's code is kept outside the table, so it is added here as the last
        // one expected.
        listed.push_back(interruptedExit);
        for (const ExitCode& exit : listed) {
            SCOPED_TRACE(exit.code);
            // The line break after the number ends it: without it, a search for code 1 would also
            // stop at a code such as 12.
            at = section.find(".TP\n.B " + std::to_string(exit.code) + "\n", at);
            ASSERT_NE(at, std::string::npos);
            const std::string text(render::message(language, exit.manKey));
            // Getting the key back means the catalogue has no text in this language. Without this
            // check, a section that printed the bare key would pass the search below.
            ASSERT_NE(text, exit.manKey);
            // The text follows whole (Japanese lines broken where the catalogue breaks them).
            EXPECT_NE(section.find(text, at), std::string::npos) << section;
        }
    }
}

TEST(Answer, TheManPagesHaveASectionForEveryQuestion) {
#ifndef PACHISIM_MAN_PAGES
    GTEST_SKIP() << "no man pages in this build (help2man is not installed)";
#else
    // A list of paths separated by colons, fixed when the tests are compiled.
    const std::string pages = PACHISIM_MAN_PAGES;
    // For "a.1:b.1", of size 7, the first turn finds the colon at 3 and reads "a.1", then starts
    // at 4. No colon follows, so find gives npos, min brings it down to 7 and "b.1" is read. The
    // start becomes 8, past the size, and the loop ends.
    for (std::size_t start = 0; start <= pages.size();) {
        const std::size_t end = std::min(pages.find(':', start), pages.size());
        const std::string page = pages.substr(start, end - start);
        start = end + 1;
        SCOPED_TRACE(page);
        const std::string text = testsupport::contentsOf(page);
        // A page that is empty stops here, before the search for its sections.
        ASSERT_FALSE(text.empty());
        // Every page is searched for all the questions, so a page in another language needs the
        // same section headings.
        for (const analysis::Question& question : analysis::questions())
            EXPECT_NE(text.find(".SS \"pachisim " + std::string(question.name) + "\""), std::string::npos)
                << question.name;
    }
#endif
}

}  // namespace
}  // namespace pachisim::cli::testing
