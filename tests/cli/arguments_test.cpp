// How the command line reads its arguments, for every option of every
// command: values that are missing or empty, whole numbers, typos, repeats,
// help and version, texts read in part, the language of the texts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "arguments.hpp"
#include "cli_runner.hpp"
#include "options.hpp"
#include "support/files.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;
using testing::ScratchDirectory;
using testing::with;

// Short runs, so that the cases that run stay quick.
const std::vector<std::string> kRun{"run", "--seed=1", "--days=2", "--play-hours=0.5"};
const std::vector<std::string> kSweep{"sweep", "--vary=spin-rate=16:17:1", "--days=2", "--play-hours=0.2", "--seed=1"};

struct Expected {
    std::vector<std::string> args;
    int code;
    std::string err;  // a part of stderr ("" for none at all)
};

void expectOutcomes(const std::vector<Expected>& cases) {
    for (const Expected& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome o = runArgs(c.args);
        EXPECT_EQ(o.code, c.code) << o.err;
        if (c.err.empty()) {
            EXPECT_EQ(o.err, "");
        } else {
            EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        }
        if (c.code != 0) {
            EXPECT_EQ(o.out, "");
        }
        if (c.code == 2) {
            EXPECT_NE(o.err.find("--help' for usage."), std::string::npos) << o.err;
        }
    }
}

// An option without its value does not take the next option as its value.
TEST(OptionValues, MissingValuesAreNamedAndEmptyValuesAreTexts) {
    expectOutcomes({
        {{"days", "--days=3", "--plot", "--format=csv"}, 2, "--plot needs a value, for example --plot=FILE.svg"},
        {{"run", "--balls-per-round", "--seed=1"}, 2, "--balls-per-round needs a value, for example --balls-per-round=71.0"},
        {{"run", "--days", "--seed=1"}, 2, "--days needs a value, for example --days=1000"},
        {{"run", "--seed"}, 2, "--seed needs a value, for example --seed=N"},       // at the end
        {{"run", "--seed", "-V"}, 0, ""},                                             // -V is not a value
        {{"sweep", "--vary", "--runs=2"}, 2, "--vary needs a value"},
        {with(kSweep, {"--runs", "--threads=1"}), 2, "--runs needs a value, for example --runs=100"},
        {{"run", "--lang"}, 2, "--lang needs a value"},
        {with(kRun, {"--exchange-rate="}), 1, "pachisim: --exchange-rate: 換金率：0<換金率≦4の数字を半角で入れてください (exchange rate: a number above 0 and at most 4)\n"},
        {with(kRun, {"--support-delta="}), 0, ""},                                    // an empty text reads as 0
        {with(kRun, {"--support-delta", "-3"}), 0, ""},                               // a negative number is a value
        {with(kRun, {"--support-delta", "--3"}), 0, "--support-delta=--3 has no number"},  // "--", no letter: a value
        {{"run", "--format="}, 2, "--format: '' is not one of text, json"},
        {{"days", "--plot="}, 2, "--plot needs a file name"},
        {{"run", "--seed="}, 2, "--seed: '' is not a whole number"},
        {{"run", "--help=3"}, 2, "--help takes no value"},
    });
    // The next option was not taken for a file name.
    EXPECT_FALSE(std::filesystem::exists("--format=csv"));
    EXPECT_EQ(jsonOf(with(kRun, {"--support-delta", "-3", "--format=json"}))["parameters"]["supportBallDelta"], -3.0);
    EXPECT_EQ(jsonOf(with(kRun, {"--support-delta=", "--format=json"}))["parameters"]["supportBallDelta"], 0.0);
}

// --runs, --threads and --seed read decimal digits only, by one rule.
TEST(OptionValues, WholeNumbersAreDecimalOnly) {
    expectOutcomes({
        {with(kSweep, {"--runs=0x10"}), 2, "--runs: '0x10' is not a whole number; write it in decimal digits only, from 1 to 100000"},
        {with(kSweep, {"--runs=abc"}), 2, "--runs: 'abc' is not a whole number"},
        {with(kSweep, {"--runs= 7"}), 2, "--runs: ' 7' is not a whole number"},
        {with(kSweep, {"--runs=7 "}), 2, "--runs: '7 ' is not a whole number"},
        {with(kSweep, {"--runs=1e3"}), 2, "--runs: '1e3' is not a whole number"},
        {with(kSweep, {"--runs=2.0"}), 2, "--runs: '2.0' is not a whole number"},
        {with(kSweep, {"--runs=-1"}), 2, "--runs: -1 is out of range; it must be from 1 to 100000"},
        {with(kSweep, {"--runs=99999999999999999999999"}), 2, "--runs: 99999999999999999999999 is out of range"},
        {with(kSweep, {"--threads=0x2"}), 2, "--threads: '0x2' is not a whole number; write it in decimal digits only, from 1 to 1024"},
        {with(kSweep, {"--threads=1025"}), 2, "--threads: 1025 is out of range; it must be from 1 to 1024"},
        {{"run", "--seed=0x10"}, 2, "--seed: '0x10' is not a whole number; write it in decimal digits only, from 0 to 4294967295"},
        {{"run", "--seed= 7"}, 2, "--seed: ' 7' is not a whole number"},
        {{"run", "--seed=4294967296"}, 2, "--seed: 4294967296 is out of range; it must be from 0 to 4294967295"},
        {{"run", "--seed=-1"}, 2, "--seed: -1 is out of range"},
    });
    struct Read { std::vector<std::string> args; const char* key; int value; };
    const Read reads[] = {
        {with(kSweep, {"--runs=010", "--format=json"}), "runs", 10},  // not octal
        {with(kSweep, {"--runs=09", "--format=json"}), "runs", 9},
        {with(kSweep, {"--runs=+3", "--format=json"}), "runs", 3},
        {{"run", "--days=1", "--play-hours=0.1", "--seed=010", "--format=json"}, "seed", 10},
        {{"run", "--days=1", "--play-hours=0.1", "--seed=4294967295", "--format=json"}, "seed", -1},  // checked below
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(::testing::PrintToString(r.args));
        const auto json = jsonOf(r.args);
        if (r.value >= 0) {
            EXPECT_EQ(json[r.key], r.value);
        } else {
            EXPECT_EQ(json[r.key], 4294967295u);
        }
    }
}

TEST(OptionValues, ReadWholeNumber) {
    struct Case { const char* text; std::int64_t value; WholeNumberProblem problem; };
    const Case cases[] = {
        {"0", 0, WholeNumberProblem::None}, {"007", 7, WholeNumberProblem::None}, {"+5", 5, WholeNumberProblem::None},
        {"-0", 0, WholeNumberProblem::None}, {"10", 10, WholeNumberProblem::None},
        {"11", 0, WholeNumberProblem::OutOfRange}, {"-1", 0, WholeNumberProblem::OutOfRange},
        {"99999999999999999999999999", 0, WholeNumberProblem::OutOfRange},
        {"", 0, WholeNumberProblem::NotWholeNumber}, {"+", 0, WholeNumberProblem::NotWholeNumber},
        {"-", 0, WholeNumberProblem::NotWholeNumber}, {"0x1", 0, WholeNumberProblem::NotWholeNumber},
        {" 1", 0, WholeNumberProblem::NotWholeNumber}, {"1 ", 0, WholeNumberProblem::NotWholeNumber},
        {"1.0", 0, WholeNumberProblem::NotWholeNumber}, {"1e1", 0, WholeNumberProblem::NotWholeNumber},
        {"--1", 0, WholeNumberProblem::NotWholeNumber}, {"\xef\xbc\x91", 0, WholeNumberProblem::NotWholeNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const WholeNumberReading r = readWholeNumber(c.text, 0, 10);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.value, c.value);
    }
}

// Unknown commands and options name the closest one; repeats and stray
// words get a plain sentence.
TEST(CommandLine, TyposRepeatsAndStrayWords) {
    expectOutcomes({
        {{"rn"}, 2, "pachisim: unknown command 'rn'; did you mean 'run'?\nRun 'pachisim --help' for usage.\n"},
        {{"swep", "--runs=2"}, 2, "unknown command 'swep'; did you mean 'sweep'?"},
        {{"walk"}, 2, "unknown command 'walk'; the commands are run, days, sweep, risk, compare, measured, table, machines, completion, help"},
        {{}, 2, "a command is required: run, days, sweep, risk, compare, measured, table, machines, completion, help"},
        // The hint of a wrong help topic is the program's help, which lists the commands.
        {{"help", "rn"}, 2, "unknown command 'rn'; did you mean 'run'?\nRun 'pachisim --help' for usage.\n"},
        {{"version"}, 2, "unknown command 'version'; did you mean '--version'?"},
        {{"-v"}, 2, "unknown option -v; did you mean -V?"},
        {{"run", "-v"}, 2, "unknown option -v; did you mean -V?"},
        {{"-H"}, 2, "unknown option -H; did you mean -h?"},
        {{"help", "run", "days"}, 2, "help takes at most one command"},
        {{"run", "--spin-rat=18"}, 2, "unknown option --spin-rat; did you mean --spin-rate?"},
        {{"run", "--spin"}, 2, "unknown option --spin; did you mean --spin-rate?"},       // the start of one name
        {{"run", "-seed=1"}, 2, "unknown option -seed; did you mean --seed?"},
        {{"run", "--bogus"}, 2, "unknown option --bogus\n"},
        {{"run", "--vary=spin-rate=16:17:1"}, 2, "--vary is not an option of run; it is an option of sweep"},
        {{"run", "--runs=3"}, 2, "--runs is not an option of run; it is an option of sweep"},
        {{"--seed=1", "run"}, 2, "--seed is an option of a command and goes after it, as in 'pachisim run --seed=...'"},
        {{"--versio"}, 2, "unknown option --versio; did you mean --version?"},
        {{"run", "--seed=1", "--seed=2"}, 2, "pachisim: --seed is given more than once; give each option once\n"},
        {{"run", "--days=1", "--days", "2"}, 2, "--days is given more than once"},
        {{"run", "--lang=en", "--lang=ja"}, 2, "--lang is given more than once"},
        {{"run", "foo"}, 2, "unexpected argument 'foo'; options are written --NAME=VALUE"},
        {{"run", "--seed=1", "run"}, 2, "unexpected argument 'run'"},
        {{"run", "--"}, 2, "unexpected argument '--'"},
        {{"sweep", "--runs=2"}, 2, "--vary is required, for example --vary=NAME=FROM:TO:STEP"},
        {{"run", "--lang=fr"}, 2, "--lang: 'fr' is not a language of pachisim; use ja or en"},
    });
}

TEST(CommandLine, HelpAndVersionAnywhere) {
    const std::string top = runArgs({"--help"}).out;
    const std::string version = "pachisim " + std::string(PACHISIM_TEST_VERSION) + "\n";
    struct Case { std::vector<std::string> args; std::string out; };
    const Case cases[] = {
        {{"help"}, top},
        {{"-h"}, top},
        {{"help", "run"}, runArgs({"run", "--help"}).out},
        {{"days", "-h"}, runArgs({"help", "days"}).out},
        {{"sweep", "--bogus", "--help"}, runArgs({"help", "sweep"}).out},  // help wins over a bad option
        {{"run", "--plot", "--help"}, runArgs({"help", "run"}).out},
        {{"-V"}, version},
        {{"--version"}, version},
        {{"run", "-V"}, version},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        const Outcome o = runArgs(c.args);
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out, c.out);
        EXPECT_EQ(o.err, "");
    }
    EXPECT_NE(top.find("Commands:\n  run "), std::string::npos) << top;
    EXPECT_NE(top.find("\n  help "), std::string::npos) << top;
}

// Every command's help states its limits and ends with examples of itself,
// in both languages.
TEST(CommandLine, EveryCommandsHelpEndsWithExamples) {
    for (const char* lang : {"--lang=en", "--lang=ja"}) {
        for (const char* command : {"run", "days", "sweep"}) {
            SCOPED_TRACE(std::string(command) + " " + lang);
            const Outcome o = runArgs({"help", command, lang});
            ASSERT_EQ(o.code, 0);
            const bool english = std::string(lang) == "--lang=en";
            const std::size_t limits = o.out.find(english ? "Limits" : "制限");
            const std::size_t examples = o.out.find(english ? "Examples:\n" : "例：\n");
            ASSERT_NE(limits, std::string::npos) << o.out;
            ASSERT_NE(examples, std::string::npos) << o.out;
            EXPECT_LT(limits, examples);
            std::size_t count = 0;
            for (std::size_t at = o.out.find("\n  pachisim " + std::string(command) + " ", examples);
                 at != std::string::npos; at = o.out.find("\n  pachisim " + std::string(command) + " ", at + 1))
                ++count;
            EXPECT_GE(count, 2u);
            EXPECT_LE(count, 3u);
        }
    }
}

// A text that its rule reads only in part is warned about, and the run is
// the run of what was read.
TEST(OptionValues, TextsReadInPartAreWarnedAbout) {
    struct Case { std::vector<std::string> given; std::vector<std::string> read; std::string warning; };
    const Case cases[] = {
        {{"--exchange-rate=2,5"}, {"--exchange-rate=2"},
         "pachisim: warning: --exchange-rate=2,5 is read as 2; the rest ',5' is ignored\n"},
        {{"--spin-rate=18.5x"}, {"--spin-rate=18.5"}, "pachisim: warning: --spin-rate=18.5x is read as 18.5; the rest 'x' is ignored\n"},
        {{"--spin-rate=2e1e1"}, {"--spin-rate=20"}, "--spin-rate=2e1e1 is read as 20; the rest 'e1' is ignored\n"},
        {{"--days=1.5"}, {"--days=1"}, "pachisim: warning: --days=1.5 is read as 1; the rest '.5' is ignored\n"},
        {{"--carry-over=1e0"}, {"--carry-over=1"}, "--carry-over=1e0 is read as 1; the rest 'e0' is ignored\n"},
        {{"--support-delta=abc"}, {"--support-delta=0"},
         "pachisim: warning: --support-delta=abc has no number at its start and is read as 0\n"},
        // Control characters are shown as escapes, so that each warning is one line.
        {{"--days=3\n--lang=en\x1b[2J"}, {"--days=3"},
         "pachisim: warning: --days=3\\n--lang=en\\x1b[2J is read as 3; the rest '\\n--lang=en\\x1b[2J' is ignored\n"},
        {{"--spin-rate= 18"}, {"--spin-rate=18"}, ""},  // white space is no loss
        {{"--spin-rate=18 "}, {"--spin-rate=18"}, ""},
        {{"--spin-rate=18."}, {"--spin-rate=18"}, ""},
        {{"--support-delta="}, {"--support-delta=0"}, ""},
    };
    const std::vector<std::string> run{"run", "--seed=1", "--play-hours=0.2"};  // 1000 short days
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.given));
        const Outcome given = runArgs(with(run, c.given));
        const Outcome read = runArgs(with(run, c.read));
        ASSERT_EQ(given.code, 0) << given.err;
        EXPECT_EQ(given.out, read.out);
        if (c.warning.empty()) {
            EXPECT_EQ(given.err, "");
        } else {
            EXPECT_NE(given.err.find(c.warning), std::string::npos) << given.err;
        }
    }
    // A text read in part that then breaks its rule: the warning, then the rule.
    const Outcome broken = runArgs(with(kRun, {"--exchange-rate=5x"}));
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err,
              "pachisim: warning: --exchange-rate=5x is read as 5; the rest 'x' is ignored\n"
              "pachisim: --exchange-rate: 換金率：0<換金率≦4の数字を半角で入れてください (exchange rate: a number above 0 and at most 4)\n");
    // The sweep warns about its other conditions too.
    EXPECT_NE(runArgs(with(kSweep, {"--runs=2", "--balls-per-round=71,0"})).err.find("--balls-per-round=71,0 is read as 71"),
              std::string::npos);
    // A value of compare's --vs is a condition's text: warned about the same way.
    const Outcome vs = runArgs({"compare", "--seed=1", "--runs=2", "--days=2", "--play-hours=0.2", "--vs=spin-rate=18x"});
    EXPECT_EQ(vs.code, 0) << vs.err;
    EXPECT_NE(vs.err.find("pachisim: warning: --vs=spin-rate=18x is read as 18; the rest 'x' is ignored\n"),
              std::string::npos)
        << vs.err;
}

// The exchange rate as balls per 100 yen: the rate is the one division 100 / N.
TEST(OptionValues, BallsPer100Yen) {
    struct Case { std::string given; double rate; };
    const Case cases[] = {{"28", 100.0 / 28}, {"28玉", 100.0 / 28}, {"27.5", 100.0 / 27.5}, {"25", 4.0}, {"40", 2.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        const auto json = jsonOf(with(kRun, {"--balls-per-100-yen=" + c.given, "--format=json"}));
        EXPECT_EQ(json["parameters"]["exchangeRate"].get<double>(), c.rate);
    }
    // The same run as the rate written out.
    EXPECT_EQ(runArgs(with(kRun, {"--balls-per-100-yen=28"})).out,
              runArgs(with(kRun, {"--exchange-rate=3.5714285714285716"})).out);
    expectOutcomes({
        {with(kRun, {"--balls-per-100-yen=24.9"}), 2, "--balls-per-100-yen: 24.9 is less than 25"},
        {with(kRun, {"--balls-per-100-yen=28x"}), 2, "--balls-per-100-yen: '28x' is not a number of balls"},
        {with(kRun, {"--balls-per-100-yen= 28"}), 2, "is not a number of balls"},
        {with(kRun, {"--balls-per-100-yen="}), 2, "is not a number of balls"},
        {with(kRun, {"--balls-per-100-yen=2.8e1"}), 2, "is not a number of balls"},
        {with(kRun, {"--balls-per-100-yen=28", "--exchange-rate=3"}), 2,
         "--balls-per-100-yen and --exchange-rate both set the exchange rate; give one of them"},
        {{"sweep", "--vary=exchange-rate=2:3:1", "--balls-per-100-yen=28", "--runs=2", "--days=2"}, 2,
         "--balls-per-100-yen cannot be given together with --vary=exchange-rate=..."},
    });
    // An exchange rate that reads like balls per 100 yen: the rule, then the way to say it.
    const Outcome o = runArgs(with(kRun, {"--exchange-rate=28玉"}));
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.err.find("pachisim: --exchange-rate: 換金率：0<換金率≦4の数字を半角で入れてください"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("pachisim: hint: the exchange rate is yen a ball; for 28 balls per 100 yen give "
                         "--balls-per-100-yen=28 (3.57 yen a ball)\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(runArgs(with(kRun, {"--exchange-rate=5"})).err.find("hint"), std::string::npos);
}

TEST(CommandLine, ClosestName) {
    const std::vector<std::string> names{"--spin-rate", "--seed", "--saved-balls", "--support-delta", "--days"};
    struct Case { const char* name; const char* closest; };
    const Case cases[] = {
        {"--spin-rat", "--spin-rate"}, {"--sede", "--seed"}, {"--Seed", "--seed"}, {"--dyas", "--days"},
        {"--spin", "--spin-rate"},  // the start of one name
        {"--s", ""},                // the start of several, and too short
        {"--sa", ""},               // too short for a start, and no name one edit away
        {"--saved", "--saved-balls"},
        {"--zzzzzz", ""}, {"", ""}, {"--", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(closestName(c.name, names).value_or(""), c.closest);
    }
}

// The parser's library is spoken to by one source file: every other one
// declares commands and options through the program's own interface.
TEST(CommandLine, OneSourceFileNamesTheParsersLibrary) {
    const std::filesystem::path source(PACHISIM_SOURCE_DIR);
    const std::string library = "CLI";  // written so that this file names it in no such way
    const std::vector<std::string> namings = {library + "::", "<" + library + "/", "namespace " + library};
    std::vector<std::string> naming;
    std::size_t read = 0;
    for (const char* tree : {"engine", "analysis", "render", "cli", "app", "web/src", "tests", "fuzz", "bench"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(source / tree)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".hpp" && extension != ".h")) continue;
            const std::string relative = entry.path().lexically_relative(source).generic_string();
            if (relative == "cli/src/parser.cpp") continue;
            ++read;
            const std::string text = testsupport::contentsOf(entry.path());
            for (const std::string& name : namings)
                if (text.find(name) != std::string::npos) naming.push_back(relative + ": " + name);
        }
    }
    EXPECT_GT(read, 100u);  // the trees were found
    EXPECT_EQ(naming, std::vector<std::string>{});
    EXPECT_NE(testsupport::contentsOf(source / "cli/src/parser.cpp").find(namings[0]), std::string::npos);
}

// The texts are Japanese or English by --lang, before or after the command,
// or else by the locale; the numbers and JSON are the same in both.
TEST(Languages, ChosenByLangOrTheLocale) {
    const std::vector<std::string> run{"run", "--seed=5489", "--days=3"};
    const std::string english = runArgs(run).out;
    const std::string japanese = runArgs(with(run, {"--lang=ja"})).out;
    EXPECT_NE(english.find("Parameters"), std::string::npos);
    EXPECT_NE(japanese.find("条件"), std::string::npos);
    EXPECT_EQ(runArgs(with({"--lang=ja"}, run)).out, japanese);
    EXPECT_EQ(runArgs(with({"--lang", "ja"}, run)).out, japanese);
    EXPECT_EQ(runArgs(with(run, {"--lang", "en"}), false, render::Language::Japanese).out, english);
    EXPECT_EQ(runArgs(run, false, render::Language::Japanese).out, japanese);
    EXPECT_EQ(runArgs(with(run, {"--format=json"})).out, runArgs(with(run, {"--format=json", "--lang=ja"})).out);
    EXPECT_NE(runArgs({"rn", "--lang=ja"}).err.find("「run」のことですか"), std::string::npos);
    EXPECT_NE(runArgs({"run", "--spin-rate=15", "--lang=ja"}).err.find("pachisim: --spin-rate: 回転率："), std::string::npos);

    // No language given: the locale variables decide.
    const char* saved = std::getenv("LC_ALL");
    const std::string savedText = saved ? saved : "";
    ::setenv("LC_ALL", "ja_JP.UTF-8", 1);
    const Outcome byLocale = runArgs(run, false, std::nullopt);
    ::setenv("LC_ALL", "C", 1);
    const Outcome byC = runArgs(run, false, std::nullopt);
    if (saved) ::setenv("LC_ALL", savedText.c_str(), 1);
    else ::unsetenv("LC_ALL");
    EXPECT_EQ(byLocale.out, japanese);
    EXPECT_EQ(byC.out, english);
}

// The words of Latin letters left in `text` once the names that stay the
// same in every language are taken out (options, the varied name, pN, inf).
std::vector<std::string> latinWords(std::string text) {
    for (const char* name : {"--format=json", "--seed=", "spin-rate", "p95", "p75", "p50", "p25", "p5", "inf"}) {
        for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name))
            text.replace(at, std::string_view(name).size(), " ");
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            word += c;
        } else {
            if (word.size() > 1) words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// The texts of an SVG picture: its title and every text element.
std::string svgTexts(const std::string& svg) {
    std::string texts;
    for (const char* open : {"<title>", "<text "}) {
        for (std::size_t at = svg.find(open); at != std::string::npos; at = svg.find(open, at + 1)) {
            const std::size_t begin = svg.find('>', at) + 1;
            texts += svg.substr(begin, svg.find('<', begin) - begin) + "\n";
        }
    }
    return texts;
}

// In Japanese every sentence, heading and label of every command, and of
// their plots, is Japanese: no English word is left.
TEST(Languages, JapaneseOutputsHaveNoEnglishWords) {
    ScratchDirectory dir;
    const std::string daysPlot = (dir.path / "days.svg").string(), sweepPlot = (dir.path / "sweep.svg").string();
    const std::string riskPlot = (dir.path / "risk.svg").string(), comparePlot = (dir.path / "compare.svg").string();
    const std::string measuredPlot = (dir.path / "measured.svg").string();
    const std::vector<std::vector<std::string>> commands = {
        {"run", "--seed=5489", "--days=3"},
        {"days", "--seed=5489", "--days=20", "--play-hours=1", "--plot=" + daysPlot},
        {"days", "--seed=5489", "--days=2", "--play-hours=0.01", "--spin-rate=1e999"},  // no drawdown
        {"sweep", "--seed=5489", "--vary=spin-rate=16:22:2", "--runs=4", "--days=10", "--play-hours=1",
         "--plot=" + sweepPlot},
        {"sweep", "--seed=2", "--vary=spin-rate=16:16.5:0.5", "--runs=2", "--days=2", "--play-hours=1"},
        {"sweep", "--seed=5489", "--vary=balls-per-round=0:10:5", "--runs=2", "--days=3", "--play-hours=1"},
        {"sweep", "--seed=2", "--vary=play-hours=0.5:20:0.5", "--runs=1", "--days=2", "--spin-rate=17.7"},
        {"risk", "--seed=5489", "--runs=20", "--days=8", "--play-hours=2", "--plot=" + riskPlot},
        {"risk", "--seed=5489", "--runs=20", "--days=8", "--play-hours=2", "--bankroll=1,2,3"},  // crowded bankrolls
        {"compare", "--seed=5489", "--vs=spin-rate=18", "--runs=10", "--days=5", "--play-hours=1", "--plot=" + comparePlot},
        {"compare", "--seed=5489", "--vs=spin-rate=20.5", "--runs=2", "--days=1", "--play-hours=1"},  // inside the noise
        {"compare", "--seed=5489", "--vs=spin-rate=28", "--runs=3", "--days=5", "--play-hours=1"},
        {"measured", "--seed=5489", "--spins=95", "--yen=5000", "--runs=2", "--days=3", "--play-hours=1"},
        {"measured", "--seed=5489", "--spins=36", "--yen=2000", "--balls-per-round=0", "--runs=1", "--days=2"},
        {"measured", "--spins=36", "--yen=2000", "--break-even=17.74", "--plot=" + measuredPlot},
        {"measured", "--spins=0", "--yen=2000", "--break-even=17.74"},
        {"measured", "--spins=71", "--yen=4000", "--break-even=17.7499"},
        {"measured", "--spins=89", "--yen=5000", "--break-even=17.8"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(::testing::PrintToString(args));
        const Outcome o = runArgs(with(args, {"--lang=ja"}));
        ASSERT_EQ(o.code, 0) << o.err;
        std::string text = o.out;
        if (args.back().rfind("--plot=", 0) == 0) text += svgTexts(testsupport::contentsOf(args.back().substr(7)));
        // The varied or changed names stay as the option has them, and so do the
        // options a text points to and the name of the beta distribution.
        for (const char* name : {"balls-per-round", "play-hours", "--break-even", "--runs", "Beta("}) {
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name))
                text.replace(at, std::string_view(name).size(), " ");
        }
        EXPECT_EQ(latinWords(text), std::vector<std::string>{}) << text;
    }
}

}  // namespace
}  // namespace pachisim::cli
