// Machine files: the built-in files read to the descriptions generated from
// them at build time, a description written out reads back the same, odds
// read to the program's own decimal conversion (and toml++ agrees in this
// build), and every kind of bad file is refused with its line and key.
#define TOML_HEADER_ONLY 1
// With exceptions off, toml::parse returns a parse_result that holds either a table or an error,
// so it has to be tested before its table is used. The macro works only if it is set before the
// include.
#define TOML_EXCEPTIONS 0
// Only parsing is needed from toml++ here; the text that is read back comes from machineFileText.
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "pachisim/machine_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim {
namespace {

// Reads a text that is expected to be good. ADD_FAILURE marks the test as failed without ending
// it, so after an error the caller goes on with a default description, and its own comparisons may
// fail as well. The first failure, with line and key, is the one to look at.
MachineDescription readOk(std::string_view text) {
    auto read = readMachineText(text);
    if (const auto* error = std::get_if<MachineFileError>(&read)) {
        ADD_FAILURE() << "line " << error->line << " " << error->key << ": " << error->english;
        return {};
    }
    // std::get throws if the variant holds the other type; the early return above rules that out.
    return std::get<MachineDescription>(read);
}

TEST(MachineFiles, BuiltinFilesReadAsGenerated) {
    for (const BuiltinMachine& builtin : builtinMachines()) {
        SCOPED_TRACE(std::string(builtin.id));
        // The generated description is the yardstick for both round trips below: the embedded file
        // text must read to it, and so must the text written from it.
        const MachineDescription generated = builtin.description();
        EXPECT_EQ(readOk(builtin.file), generated);
        EXPECT_EQ(builtin.name, generated.name);
        EXPECT_FALSE(checkMachineDescription(generated).has_value());
        // Written out with every key, it reads back the same.
        EXPECT_EQ(readOk(machineFileText(generated)), generated);
    }
    // The order of the list counts: this id has to stay first.
    EXPECT_EQ(builtinMachines().front().id, "miraxio");
}

constexpr std::string_view kSmall = R"(name = "小さな台"
normal-odds = 99.9
[[normal-outcome]]
share = 100
rounds = 5
next = "short"
)";

// Each odds text reads to the double of the decimal rule, and toml++'s own
// conversion in this build gives the same.
TEST(MachineFiles, OddsReadToTheProgramsOwnDecimal) {
    // The spellings cover digit separators, both cases of the exponent letter, a plus sign, whole
    // numbers without a point, and more digits than a double can hold.
    const char* texts[] = {"128.5", "12.85", "319.7", "99.9", "39.9", "1_000.5", "6.02e2", "1.7976931348623157e2",
                           "2.5E+2", "100", "1e2", "+333.3", "1.234567890123456789e2", "65.000000000000014"};
    for (const char* odds : texts) {
        SCOPED_TRACE(odds);
        std::string text(kSmall);
        // The length 4 is that of "99.9", which occurs once in the small file.
        text.replace(text.find("99.9"), 4, odds);
        const MachineDescription d = readOk(text);
        std::string digits;
        // TOML allows underscores between digits, so they are dropped before the plain decimal
        // rule reads the text: "1_000.5" is compared as "1000.5".
        for (const char* c = odds; *c != 0; ++c) {
            if (*c != '_') digits += *c;
        }
        EXPECT_EQ(d.normalOdds, parseDecimalText(digits));
        toml::parse_result parsed = toml::parse(text);
        ASSERT_TRUE(static_cast<bool>(parsed));
        // The fallback 0 equals none of the odds listed, so a key that is absent or not a number
        // shows up as a mismatch.
        EXPECT_EQ(parsed.table()["normal-odds"].value<double>().value_or(0), d.normalOdds);
    }
    // TOML itself accepts inf and hexadecimal integers, but as odds they give no value at all,
    // rather than an infinity or a number read from a prefix.
    EXPECT_EQ(tomlDecimal("inf"), std::nullopt);
    EXPECT_EQ(tomlDecimal("0x10"), std::nullopt);
    EXPECT_EQ(tomlDecimal("1.5"), 1.5);
}

TEST(MachineFiles, DefaultsOfAbsentKeys) {
    const MachineDescription d = readOk(kSmall);
    EXPECT_EQ(d.lotteryScale, 100);
    EXPECT_EQ(d.highSpinCap, 10000);
    EXPECT_EQ(d.shortSpins, 40);
    EXPECT_EQ(d.ballsPerRound, 71);
    // Absent optional keys stay empty in the description; their fallbacks are worked out in
    // compileMachine, as the checks below show.
    EXPECT_FALSE(d.highOdds || d.shortOdds || d.supportOutcome || d.shortSpinsAfterCap || d.timeTrigger);
    const auto m = compileMachine(d);
    // Without short odds, TimeShortening (index 2) plays at the normal odds. Likewise the spins
    // after the cap fall back to shortSpins, 40, and the support table has one row, as the normal
    // table does.
    EXPECT_EQ(m->odds[2], 99.9);
    EXPECT_EQ(m->shortSpinsAfterCap, 40);
    EXPECT_EQ(m->supportRows.size(), 1u);
}

struct BadFile {
    const char* what;
    std::string text;
    // Counted from 1; 0 where the error belongs to no single line, such as an absent top-level key
    // or a file that is too large.
    std::int64_t line;
    // The path to the key, with rows counted from 1, as in "normal-outcome[1].rounds"; empty for
    // errors in the syntax or size of the file.
    const char* key;
    const char* messageKey;
};

// Replaces the first match only. `from` must occur in kSmall: otherwise find gives npos and
// replace throws std::out_of_range.
std::string small(std::string_view from, std::string_view to) {
    std::string text(kSmall);
    text.replace(text.find(from), from.size(), to);
    return text;
}

TEST(MachineFiles, BadFilesNameTheLineAndTheKey) {
    const BadFile cases[] = {
        {"unknown key", small("normal-odds = 99.9", "normal-odds = 99.9\nodds = 3"), 3, "odds", "machine.error.unknownKey"},
        {"unknown row key", small("rounds = 5", "rounds = 5\nround = 5"), 6, "normal-outcome[1].round",
         "machine.error.unknownKey"},
        {"missing name", small("name = \"小さな台\"\n", ""), 0, "name", "machine.error.required"},
        {"missing table", "name = \"a\"\nnormal-odds = 2\n", 0, "normal-outcome", "machine.error.required"},
        {"missing share", small("share = 100\n", ""), 3, "normal-outcome[1].share", "machine.error.required"},
        {"count as float", small("rounds = 5", "rounds = 5.0"), 5, "normal-outcome[1].rounds", "machine.error.notWhole"},
        {"odds as text", small("99.9", "\"99.9\""), 2, "normal-odds", "machine.error.notNumber"},
        {"name as number", small("\"小さな台\"", "3"), 1, "name", "machine.error.notString"},
        {"next other", small("\"short\"", "\"long\""), 6, "normal-outcome[1].next", "machine.error.next"},
        {"shares", small("share = 100", "share = 99"), 3, "normal-outcome", "machine.error.shares"},
        {"high-spins on short", small("next = \"short\"", "next = \"short\"\nhigh-spins = 3"), 7,
         "normal-outcome[1].high-spins", "machine.error.misplaced"},
        {"high odds needed", small("\"short\"", "\"high\""), 0, "high-odds", "machine.error.required"},
        {"odds of 1", small("99.9", "1"), 2, "normal-odds", "machine.error.odds"},
        {"odds times scale", small("99.9", "2500\nlottery-scale = 1000000"), 2, "normal-odds",
         "machine.error.odds"},
        {"odds next to 1", small("99.9", "1.0000000000000002"), 2, "normal-odds", "machine.error.oddsAllHit"},
        {"endless chains", small("99.9", "7"), 3, "normal-outcome", "machine.error.endless"},
        {"scale 0", small("99.9", "99.9\nlottery-scale = 0"), 3, "lottery-scale", "machine.error.range"},
        {"rounds 101", small("rounds = 5", "rounds = 101"), 5, "normal-outcome[1].rounds", "machine.error.range"},
        {"huge count", small("rounds = 5", "rounds = 99999999999999"), 5, "normal-outcome[1].rounds",
         "machine.error.range"},
        {"short-spins 10001", small("99.9", "99.9\nshort-spins = 10001"), 3, "short-spins", "machine.error.range"},
        {"empty name", small("\"小さな台\"", "\"\""), 1, "name", "machine.error.text"},
        {"long name", small("小さな台", std::string(41, 'x')), 1, "name", "machine.error.text"},
        {"control in name", small("小さな台", "a\\u001bb"), 1, "name", "machine.error.text"},
        {"trigger key", small("99.9", "99.9\n[time-trigger]\nnormal-spins = 10"), 3, "time-trigger.short-spins",
         "machine.error.required"},
        {"trigger of 0", small("99.9", "99.9\n[time-trigger]\nnormal-spins = 0\nshort-spins = 3"), 4,
         "time-trigger.normal-spins", "machine.error.range"},
        {"rows not tables", small("99.9", "99.9\nsupport-outcome = 3"), 3, "support-outcome", "machine.error.notTables"},
        {"syntax", small("share = 100", "share = = 100"), 4, "", "machine.error.syntax"},
        {"too large", std::string(kSmall) + "#" + std::string(machineLimits::fileBytes, 'x') + "\n", 0, "",
         "machine.error.tooLarge"},
        {"not UTF-8", small("小さな台", "\xff"), 1, "", "machine.error.syntax"},
        // toml++ 3.3 reaches an unreachable point on these outside quotes.
        {"a Japanese comma outside quotes", small("99.9", "99.9\u3001"), 2, "", "machine.error.nonAscii"},
        {"an accent outside quotes", small("rounds = 5", "rounds = 5 \u00e9"), 5, "", "machine.error.nonAscii"},
        {"a value run into a text", small("\"小さな台\"", "3\"小さな台\""), 1, "", "machine.error.nonAscii"},
        {"a kana after a text", small("\"小さな台\"", "\"a\"な"), 1, "", "machine.error.nonAscii"},
        {"a kana after a line-ending backslash",
         small("\"小さな台\"", "\"\"\"a \\\n  な\"\"\""), 2, "", "machine.error.nonAscii"},
        {"a BOM-like space", small("share = 100", "share =\ufeff100"), 4, "", "machine.error.nonAscii"},
        {"a number's point before a text", small("99.9", "8.\"=\u3001\""), 2, "", "machine.error.nonAscii"},
        {"a multi-line text where a key goes", small("share = 100", "share = 100\n\"\"\"\u3001\"\"\""), 5, "",
         "machine.error.nonAscii"},
        {"a stray quote before a comment", small("share = 100", "share = 100\n \"\"\"0# \u3001"), 5, "",
         "machine.error.nonAscii"},
        {"a backslash and a space in a multi-line text", small("\"小さな台\"", "\"\"\"a\\ \uff3f\"\"\""), 1, "",
         "machine.error.nonAscii"},
        {"a backslash before a kana", small("\"小さな台\"", "\"\"\"0\\\u30a2\"\"\""), 1, "", "machine.error.nonAscii"},
        {"a backslash before a kana in a one-line text", small("\"小さな台\"", "\"0\\\u30a2\""), 1, "",
         "machine.error.nonAscii"},
        {"a text after a broken value", small("share = 100", "share = 100\nm=-+n+='n\u0310}"), 5, "",
         "machine.error.nonAscii"},
        {"a comment right after a date and a time", small("share = 100", "share = 100\nm = 1999-01-01 1#\u3041"), 5,
         "", "machine.error.nonAscii"},
        {"a comment right after a date and a time in a row", small("share = 100", "share = [1999--1-01 1#a\u3041"),
         4, "", "machine.error.nonAscii"},
        {"a comment right after a date-like value and a time", small("99.9", "99.9\nm=4423-01-0\x01 1#\u3041"), 3, "",
         "machine.error.nonAscii"},
        {"a comment inside a multi-line text where a key goes",
         small("share = 100", "share = 100\n\"\"\"\\\n#\\\ufe7f\"\"\""), 6, "", "machine.error.nonAscii"},
        {"balls per round", small("99.9", "99.9\nballs-per-round = 201"), 3, "balls-per-round", "machine.error.number"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readMachineText(c.text);
        const auto* error = std::get_if<MachineFileError>(&read);
        // Null means the bad file was accepted. ASSERT ends the whole test here, since the lines
        // below use the pointer, so the cases after this one are not run.
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->key, c.key);
        EXPECT_EQ(error->messageKey, c.messageKey);
        // The English wording is not pinned, only that there is some; the message key is what must
        // match.
        EXPECT_FALSE(error->english.empty());
    }
}

}  // namespace
}  // namespace pachisim
