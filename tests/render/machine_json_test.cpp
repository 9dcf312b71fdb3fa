// Machines in JSON: every built-in machine's JSON reads back to the machine
// its file reads to, numbers read by the program's decimal rule as in a
// file, and each broken rule refused with its key and problem, as a file is.
#include <gtest/gtest.h>

#include <string>

#include "pachisim/builtin_machines.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/render/json.hpp"

namespace pachisim::render {
namespace {

// Reads a machine file's text for the tests that compare it with JSON. A refused text is recorded
// as a failure without stopping the test, and the default machine returned then lets the caller's
// comparison run on.
MachineDescription fileMachine(std::string_view text) {
    auto read = readMachineText(text);
    if (const auto* error = std::get_if<MachineFileError>(&read)) {
        ADD_FAILURE() << error->key << ": " << error->english;
        return {};
    }
    return std::get<MachineDescription>(read);
}

TEST(MachineJson, EveryBuiltinReadsBackToItsFilesMachine) {
    for (const BuiltinMachine& b : builtinMachines()) {
        // The description goes out through machineJson and back in as text, so writer and reader
        // are checked together; the expected machine comes from the file's own text, not from the
        // description that was written.
        const std::string text = machineJson(b.description()).dump();
        auto read = readMachineJson(text);
        // The message after the assertion is evaluated only when it fails. That matters, because
        // std::get for the error would throw while the variant holds a machine.
        ASSERT_TRUE(std::holds_alternative<MachineDescription>(read))
            << b.id << ": " << std::get<MachineFileError>(read).english;
        EXPECT_EQ(std::get<MachineDescription>(read), fileMachine(b.file)) << b.id;
    }
}

TEST(MachineJson, NumbersReadAsInAFile) {
    // Texts whose nearest double some conversions miss, and plain ones.
    const std::pair<std::string, std::string> numbers[] = {
        {"319.7", "71"}, {"12.85", "140.5"}, {"99.90000000000000213", "99.90000000000000213"}, {"1e2", "1e2"},
        {"128.49999999999999999", "0.1"}, {"2.2250738585072011e1", "2.2250738585072011e1"}, {"700.0", "200"}};
    // The digits are spliced as text into both formats, so each reader converts them itself;
    // passing them through a double here would hide a difference. For example,
    // 128.49999999999999999 lies so close to 128.5 that 128.5 is its nearest double. An exponent
    // is fine for these two keys: 1e2 reads as 100.
    for (const auto& [odds, balls] : numbers) {
        const std::string rows = R"([{"share":100,"rounds":10,"next":"short"}])";
        const auto read = readMachineJson(R"({"name":"x","normal-odds":)" + odds + R"(,"balls-per-round":)" + balls +
                                          R"(,"normal-outcome":)" + rows + "}");
        ASSERT_TRUE(std::holds_alternative<MachineDescription>(read)) << odds << ": " << std::get<MachineFileError>(read).english;
        const MachineDescription file = fileMachine("name = \"x\"\nnormal-odds = " + odds + "\nballs-per-round = " +
                                                    balls + "\n[[normal-outcome]]\nshare = 100\nrounds = 10\nnext = \"short\"\n");
        // Whole machines are compared, so the two doubles must be identical and not merely close.
        EXPECT_EQ(std::get<MachineDescription>(read), file) << odds;
    }
}

TEST(MachineJson, TextsWithEscapesAndTheLastOfARepeatedKey) {
    const auto read = readMachineJson(
        " {\"name\":\"x\",\"name\":\"\\u30df\\ud83d\\ude00\\\"\\/\",\"normal-odds\":99.9,\"description\":\"a\\nb\","
        "\"normal-outcome\":[{\"share\":100,\"rounds\":10,\"next\":\"short\",\"short-spins\":0}]}\r\n");
    ASSERT_TRUE(std::holds_alternative<MachineDescription>(read)) << std::get<MachineFileError>(read).english;
    const MachineDescription& d = std::get<MachineDescription>(read);
    EXPECT_EQ(d.name, "ミ😀\"/");
    EXPECT_EQ(d.description, "a\nb");
    // Stops the test here if the row is absent, since the next line indexes it.
    ASSERT_EQ(d.normalOutcome.size(), 1U);
    // A written 0 is a valid value for a row whose next is short; the same key in a row going to
    // high is refused as misplaced in the test of broken rules.
    EXPECT_EQ(d.normalOutcome[0].shortSpins, 0);
}

// A file and its JSON are read by one mapping: the same problem has the
// same key, message and arguments in both (a missing outcome table is named
// by its heading in a file's English text).
TEST(MachineJson, AProblemReadsAlikeInAFileAndInJson) {
    // Both tops hold the same three valid keys, so the first problem found comes from what a case
    // adds.
    const std::string fileTop = "name = \"x\"\nnormal-odds = 99.9\nhigh-odds = 9.9\n";
    const std::string jsonTop = R"("name":"x","normal-odds":99.9,"high-odds":9.9)";
    // Starts with a line feed so that it can follow a key line directly. A key of the top must
    // stand before this heading, or it would belong to the row; hence the cases put their text in
    // front of it.
    const std::string fileRow = "\n[[normal-outcome]]\nshare = 100\nrounds = 10\nnext = \"high\"\n";
    // Starts with a comma because it always follows other members. One case cuts off the closing
    // bracket to append a second row, whose missing rounds is reported as
    // normal-outcome[2].rounds: rows count from 1.
    const std::string jsonRow = R"(,"normal-outcome":[{"share":100,"rounds":10,"next":"high"}])";
    const struct {
        std::string file;  // after the top's keys
        std::string json;  // after the top's members
        // The path to the problem: a plain key, table.key inside a table, or table[row].key inside
        // a row.
        std::string key;
        std::string messageKey;
    } cases[] = {
        {"", "", "normal-outcome", "machine.error.required"},
        {"colour = \"red\"" + fileRow, R"(,"colour":"red")" + jsonRow, "colour", "machine.error.unknownKey"},
        {"description = 5" + fileRow, R"(,"description":5)" + jsonRow, "description", "machine.error.notString"},
        {"short-odds = \"9\"" + fileRow, R"(,"short-odds":"9")" + jsonRow, "short-odds", "machine.error.notNumber"},
        {"lottery-scale = 1.5" + fileRow, R"(,"lottery-scale":1.5)" + jsonRow, "lottery-scale",
         "machine.error.notWhole"},
        {"normal-outcome = 3", R"(,"normal-outcome":3)", "normal-outcome", "machine.error.notTables"},
        {"time-trigger = 3" + fileRow, R"(,"time-trigger":3)" + jsonRow, "time-trigger", "machine.error.notTable"},
        {"[time-trigger]\nnormal-spins = 900\nshort-spins = 10\nx = 1" + fileRow,
         R"(,"time-trigger":{"normal-spins":900,"short-spins":10,"x":1})" + jsonRow, "time-trigger.x",
         "machine.error.unknownKey"},
        {"[time-trigger]\nshort-spins = 10" + fileRow, R"(,"time-trigger":{"short-spins":10})" + jsonRow,
         "time-trigger.normal-spins", "machine.error.required"},
        {fileRow + "[[normal-outcome]]\nshare = 0\nnext = \"high\"\n",
         jsonRow.substr(0, jsonRow.size() - 1) + R"(,{"share":0,"next":"high"}])", "normal-outcome[2].rounds",
         "machine.error.required"},
        {"[[normal-outcome]]\nshare = 100\nrounds = 10\nnext = \"up\"\n",
         R"(,"normal-outcome":[{"share":100,"rounds":10,"next":"up"}])", "normal-outcome[1].next",
         "machine.error.next"},
        {"[[normal-outcome]]\nshare = 100\nrounds = 10\nnext = \"high\"\nhigh-spins = 0\n",
         R"(,"normal-outcome":[{"share":100,"rounds":10,"next":"high","high-spins":0}])",
         "normal-outcome[1].high-spins", "machine.error.range"},
        {"high-spin-cap = 99999999999" + fileRow, R"(,"high-spin-cap":99999999999)" + jsonRow, "high-spin-cap",
         "machine.error.range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const auto file = readMachineText(fileTop + c.file);
        const auto json = readMachineJson("{" + jsonTop + c.json + "}");
        const auto* fromFile = std::get_if<MachineFileError>(&file);
        const auto* fromJson = std::get_if<MachineFileError>(&json);
        // Both results must be errors before the lines below follow the pointers.
        ASSERT_NE(fromFile, nullptr);
        ASSERT_NE(fromJson, nullptr);
        EXPECT_EQ(fromFile->key, c.key);
        EXPECT_EQ(fromJson->key, c.key);
        EXPECT_EQ(fromFile->messageKey, c.messageKey);
        EXPECT_EQ(fromJson->messageKey, c.messageKey);
        // The arguments are only compared with each other; the cases list no expected values for
        // them.
        EXPECT_EQ(fromFile->arguments, fromJson->arguments);
        // A key missing from the top has no line; every other problem has one in a file.
        const bool missingRows = c.key == "normal-outcome" && c.messageKey == "machine.error.required";
        // Compares two truth values: the file's error has a line in every case but the missing
        // outcome table.
        EXPECT_EQ(fromFile->line > 0, !missingRows);
        EXPECT_EQ(fromJson->line, 0);
        // The English text differs in that one case only, where the file's version adds the
        // heading a user would have to write.
        EXPECT_EQ(fromFile->english, missingRows ? fromJson->english + " ([[normal-outcome]])" : fromJson->english);
    }
}

TEST(MachineJson, EachBrokenRuleIsRefusedWithItsKey) {
    const std::string row = R"({"share":100,"rounds":10,"next":"high"})";
    // Leaves out the outcome table on purpose: with("") is the case of the missing table, and
    // cases with a broken table bring their own.
    const std::string base = R"("name":"x","normal-odds":99.9,"high-odds":9.9)";
    // Added members must begin with a comma, as they are pasted straight after base.
    const auto with = [&](const std::string& members) { return "{" + base + members + "}"; };
    // A valid table for cases whose fault lies elsewhere, so that the missing table is not what
    // gets reported.
    const std::string rows = R"(,"normal-outcome":[)" + row + "]";
    // Whole numbers are judged by how they are written: 10.0, 1e2 and 4e1 are refused as not whole
    // although their values are. Plain digits too large for any 64-bit integer are still a range
    // problem, not a syntax error. Shares of 60 and 30 make 90 and are reported on the table, not
    // on a row. The 5000 nested brackets are balanced and refused all the same.
    const struct {
        std::string text;
        // Empty when the document as a whole is refused, by its syntax, its size or not being an
        // object.
        std::string key;
        std::string messageKey;
    } cases[] = {
        {"", "", "machine.error.json"},
        {"{\"name\":", "", "machine.error.json"},
        {"[1]", "", "machine.error.notObject"},
        {std::string(machineLimits::fileBytes + 1, ' '), "", "machine.error.tooLarge"},
        {with(""), "normal-outcome", "machine.error.required"},
        {R"({"normal-odds":99.9,"normal-outcome":[)" + row + "]}", "name", "machine.error.required"},
        {with(rows + R"(,"colour":"red")"), "colour", "machine.error.unknownKey"},
        {with(R"(,"normal-outcome":[{"share":100,"rounds":10.0,"next":"high"}])"), "normal-outcome[1].rounds",
         "machine.error.notWhole"},
        {with(R"(,"normal-outcome":[{"share":"100","rounds":10,"next":"high"}])"), "normal-outcome[1].share",
         "machine.error.notWhole"},
        {with(rows + R"(,"high-spin-cap":1e2)"), "high-spin-cap", "machine.error.notWhole"},
        {R"({"name":"x","normal-odds":"99.9","normal-outcome":[)" + row + "]}", "normal-odds",
         "machine.error.notNumber"},
        {with(rows + R"(,"description":5)"), "description", "machine.error.notString"},
        {with(R"(,"normal-outcome":{"share":100})"), "normal-outcome", "machine.error.notTables"},
        {with(R"(,"normal-outcome":[)" + row + R"(,3])"), "normal-outcome", "machine.error.notTables"},
        {with(R"(,"normal-outcome":[{"share":100,"rounds":10,"next":"up"}])"), "normal-outcome[1].next",
         "machine.error.next"},
        {with(R"(,"normal-outcome":[{"share":100,"rounds":10,"next":"high","short-spins":5}])"),
         "normal-outcome[1].short-spins", "machine.error.misplaced"},
        {with(R"(,"normal-outcome":[{"share":60,"rounds":10,"next":"high"},{"share":30,"rounds":3,"next":"short"}])"),
         "normal-outcome", "machine.error.shares"},
        {with(rows + R"(,"short-spins":10001)"), "short-spins", "machine.error.range"},
        {with(rows + R"(,"short-spins":18446744073709551615)"), "short-spins", "machine.error.range"},
        {with(rows + R"(,"short-spins":99999999999999999999)"), "short-spins", "machine.error.range"},
        {with(rows + R"(,"short-spins":4e1)"), "short-spins", "machine.error.notWhole"},
        {with(rows + R"(,"short-spins":true)"), "short-spins", "machine.error.notWhole"},
        {"{\"name\":\"x\"} x", "", "machine.error.json"},
        {"{\"name\":01}", "", "machine.error.json"},
        {"{\"name\":1.}", "", "machine.error.json"},
        {"{\"name\":-}", "", "machine.error.json"},
        {"{\"name\":\"a\tb\"}", "", "machine.error.json"},
        {"{\"name\":\"\\ud800\"}", "", "machine.error.json"},
        {"{\"name\":\"\\x\"}", "", "machine.error.json"},
        {"{\"name\",1}", "", "machine.error.json"},
        {"{\"a\":[1,]}", "", "machine.error.json"},
        {std::string(5000, '[') + std::string(5000, ']'), "", "machine.error.json"},
        {"{\"name\":nul}", "", "machine.error.json"},
        {with(rows + R"(,"high-spin-cap":-99999999999)"), "high-spin-cap", "machine.error.range"},
        {with(rows + R"(,"time-trigger":[])"), "time-trigger", "machine.error.notTable"},
        {with(rows + R"(,"time-trigger":{"normal-spins":950})"), "time-trigger.short-spins", "machine.error.required"},
        {with(rows + R"(,"time-trigger":{"normal-spins":950,"short-spins":10,"x":1})"), "time-trigger.x",
         "machine.error.unknownKey"},
        {R"({"name":"x","normal-odds":1,"normal-outcome":[)" + row + "]}", "normal-odds", "machine.error.odds"},
        {R"({"name":"a\u0000b","normal-odds":99.9,"high-odds":9.9,"normal-outcome":[)" + row + "]}", "name",
         "machine.error.text"},
    };
    for (const auto& c : cases) {
        const auto read = readMachineJson(c.text);
        const auto* error = std::get_if<MachineFileError>(&read);
        // Only the first 200 characters are printed, as the oversized and deeply nested texts
        // would flood the output.
        ASSERT_NE(error, nullptr) << c.text.substr(0, 200);
        EXPECT_EQ(error->key, c.key) << c.text.substr(0, 200);
        EXPECT_EQ(error->messageKey, c.messageKey) << c.text.substr(0, 200);
        // Errors from JSON carry no line number, even for broken syntax.
        EXPECT_EQ(error->line, 0);
    }
}

}  // namespace
}  // namespace pachisim::render
