// Machines on the command line: a built-in shown into a file and played
// from it gives what the built-in gives, ミラクシオ by any name gives the
// default output, answers on another machine name it, bad files and names
// are refused in both languages, and compare plays B on another machine.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "pachisim/builtin_machines.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::runArgs;
using testing::with;

// Puts text in a file under the system temporary directory and returns the path, ready to follow
// --machine=. The caller removes the file once its runs are done.
std::string writeTemporary(const std::string& name, const std::string& text) {
    // One name per process, so that suites run side by side never share a file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("pachisim-machines-" + std::to_string(::getpid()) + "-" + name);
    // The unnamed stream is closed at the end of this statement, so the text is on disk before a
    // run opens the path. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

// Small calls of every command, each in text and JSON.
const std::vector<std::vector<std::string>> kCalls = {
    {"run", "--days=20", "--seed=7"},
    {"days", "--days=3", "--seed=7"},
    {"sweep", "--vary=spin-rate=18:20:1", "--runs=3", "--days=4", "--seed=7"},
    {"risk", "--runs=4", "--days=4", "--seed=7"},
    {"compare", "--vs=spin-rate=18", "--runs=3", "--days=4", "--seed=7"},
    {"measured", "--spins=100", "--yen=5000", "--seed=7"},
    {"table", "--runs=2", "--days=3", "--seed=7"},
};

// For one built-in this runs seven calls in two formats, four times over: by id, by file, by
// Japanese name and with no --machine. Outputs are compared as whole strings, which works because
// the calls carry a fixed seed.
TEST(Machines, ShownFilePlaysAsTheBuiltinOnEveryCommand) {
    for (const BuiltinMachine& builtin : builtinMachines()) {
        SCOPED_TRACE(std::string(builtin.id));
        const testing::Outcome shown = runArgs({"machines", "show", std::string(builtin.id)});
        ASSERT_EQ(shown.code, 0) << shown.err;
        // The match is exact, so show may add no heading or closing line; its output has to be
        // usable as a machine file as it stands.
        EXPECT_EQ(shown.out, builtin.file);
        EXPECT_EQ(runArgs({"machines", "show", std::string(builtin.name)}).out, builtin.file);
        // The file is made from what show printed, not from builtin.file, so the runs below follow
        // the path of someone who redirects the output.
        const std::string file = writeTemporary(std::string(builtin.id) + ".toml", shown.out);
        for (const auto& call : kCalls) {
            for (const char* format : {"--format=text", "--format=json"}) {
                SCOPED_TRACE(call.front() + " " + format);
                const testing::Outcome byName = runArgs(with(call, {format, "--machine=" + std::string(builtin.id)}));
                const testing::Outcome byFile = runArgs(with(call, {format, "--machine=" + file}));
                const testing::Outcome byJapanese = runArgs(with(call, {format, "--machine=" + std::string(builtin.name)}));
                // Stops here on failure, since byName.out is the reference for the comparisons
                // that follow.
                ASSERT_EQ(byName.code, 0) << byName.err;
                EXPECT_EQ(byFile.out, byName.out);
                EXPECT_EQ(byJapanese.out, byName.out);
                const testing::Outcome plain = runArgs(with(call, {format}));
                // The first built-in has to be the default machine. With another one at the front,
                // its output would be held against the default output and fail here.
                if (builtin.id == builtinMachines().front().id) {
                    EXPECT_EQ(byName.out, plain.out);  // ミラクシオ: the default output, byte for byte
                } else {
                    // Differing from the default is not enough: the answer must also say which
                    // machine was played, under machine.name in JSON and as the opening words in
                    // text.
                    EXPECT_NE(byName.out, plain.out);
                    if (std::string(format) == "--format=json") {
                        const auto json = nlohmann::json::parse(byName.out);
                        EXPECT_EQ(json.at("machine").at("name"), std::string(builtin.name));
                    } else {
                        // rfind with position 0 can match only at the start, so a result of 0
                        // means that the output begins with the name.
                        EXPECT_EQ(byName.out.rfind(std::string(builtin.name), 0), 0u) << byName.out.substr(0, 80);
                    }
                }
            }
        }
        std::filesystem::remove(file);
    }
}

// The figure comes from the machine when no option gives it, and from the option otherwise. Both
// orders are tried, so a --machine read after --balls-per-round may not overwrite the 90 with 140.
TEST(Machines, TheMachineBringsItsBallsPerRoundUnlessGiven) {
    const auto own = jsonOf({"run", "--machine=middle-loop", "--days=2", "--seed=1", "--format=json"});
    EXPECT_EQ(own.at("parameters").at("ballsPerRound"), 140.0);
    const auto given = jsonOf({"run", "--balls-per-round=90", "--machine=middle-loop", "--days=2", "--seed=1",
                               "--format=json"});
    EXPECT_EQ(given.at("parameters").at("ballsPerRound"), 90.0);
    const auto after = jsonOf({"run", "--machine=middle-loop", "--balls-per-round=90", "--days=2", "--seed=1",
                               "--format=json"});
    EXPECT_EQ(after.at("parameters").at("ballsPerRound"), 90.0);
}

TEST(Machines, ListShowsEveryBuiltinWithItsExactFigures) {
    const testing::Outcome list = runArgs({"machines"});
    ASSERT_EQ(list.code, 0) << list.err;
    for (const BuiltinMachine& builtin : builtinMachines()) EXPECT_NE(list.out.find(std::string(builtin.name)), std::string::npos);
    EXPECT_NE(list.out.find("1915.96"), std::string::npos);  // ミラクシオ at 71 balls
    const auto json = jsonOf({"machines", "--format=json"});
    // Checked with ASSERT because json[0] is indexed next.
    ASSERT_EQ(json.size(), builtinMachines().size());
    EXPECT_EQ(json[0].at("id"), "miraxio");
    // Half a unit of the last printed digit: values from 1915.955 to 1915.965 pass, which are
    // those the text list shows as 1915.96.
    EXPECT_NEAR(json[0].at("exact").at("ballsPerFirstHit").get<double>(), 1915.96, 0.005);
    const testing::Outcome ja = runArgs({"machines", "--lang=ja"});
    EXPECT_NE(ja.out.find("継続率"), std::string::npos);
}

// One refused command line. The two messages are fragments looked for in standard error, and args
// carries no --lang because the test adds it for the Japanese run.
struct Refused {
    std::vector<std::string> args;
    const char* english;
    const char* japanese;
};

TEST(Machines, BadFilesAndNamesAreRefusedInBothLanguages) {
    // A copy, so that one figure can be changed. The second built-in has to contain "share = 65",
    // or find gives npos and replace throws. Lowering 65 to 64 turns a sum of 100 into 99, and the
    // equal length leaves the rest of the text in place.
    std::string text(builtinMachines()[1].file);
    text.replace(text.find("share = 65"), 10, "share = 64");
    const std::string badShares = writeTemporary("bad-shares.toml", text);
    // The stray key stands on the third line, which is where the :3: in the expected message comes
    // from.
    const std::string unknownKey = writeTemporary("unknown-key.toml", "name = \"x\"\nnormal-odds = 9\nodds = 3\n");
    const std::string notToml = writeTemporary("not-toml.toml", "name = = 3\n");
    const Refused cases[] = {
        {{"run", "--machine=" + badShares}, ": support-outcome: the shares add up to 99, not to lottery-scale 100",
         ": support-outcome: share の合計が 99 で、lottery-scale の 100 になっていません"},
        {{"days", "--machine=" + unknownKey}, ":3: odds: is not a key of a machine file", ":3: odds: は機種ファイルのキーではありません"},
        {{"sweep", "--vary=spin-rate=18:20:1", "--machine=" + notToml}, ":1: is not a TOML file", ":1: は TOML ファイルではありません"},
        {{"risk", "--machine=no-such-machine"}, "--machine: unknown machine 'no-such-machine'; the built-in machines are miraxio",
         "--machine: 機種「no-such-machine」はありません"},
        {{"measured", "--spins=10", "--yen=1000", "--machine=./missing.toml"}, "missing.toml: cannot read the machine file",
         "missing.toml: 機種ファイルを読めません"},
        {{"compare", "--vs=machine=nope"}, "unknown machine 'nope'", "機種「nope」はありません"},
        {{"machines", "show", "nope"}, "unknown machine 'nope'", "機種「nope」はありません"},
        {{"machines", "list"}, "machines takes no word or 'show NAME'", "machines に続けられるのは"},
    };
    // Both languages must end in exit code 2; the English run also checks that nothing reached
    // standard output.
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        const testing::Outcome en = runArgs(c.args);
        EXPECT_EQ(en.code, 2);
        EXPECT_TRUE(en.out.empty());
        EXPECT_NE(en.err.find(c.english), std::string::npos) << en.err;
        const testing::Outcome ja = runArgs(with(c.args, {"--lang=ja"}));
        EXPECT_EQ(ja.code, 2);
        EXPECT_NE(ja.err.find(c.japanese), std::string::npos) << ja.err;
    }
    // A machine is refused as its value is read: its message alone, before any warning of another text.
    const testing::Outcome first = runArgs({"run", "--spin-rate=20,5", "--machine=no-such-machine"});
    EXPECT_EQ(first.err.rfind("pachisim: --machine: unknown machine 'no-such-machine'", 0), 0u) << first.err;
    // The line of the table: the first [[support-outcome]].
    const std::size_t table = text.find("[[support-outcome]]");
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(table), '\n');
    EXPECT_NE(runArgs({"run", "--machine=" + badShares}).err.find(badShares + ":" + std::to_string(line) + ":"),
              std::string::npos);
    for (const std::string& file : {badShares, unknownKey, notToml}) std::filesystem::remove(file);
}

TEST(Machines, CompareCanSetBOnAnotherMachine) {
    // Only B leaves the default machine here, so the JSON has machineB and no machine key.
    const auto json = jsonOf({"compare", "--vs=machine=amadigi", "--runs=4", "--days=5", "--seed=3", "--format=json"});
    EXPECT_EQ(json.at("machineB").at("name"), "甘デジ");
    EXPECT_FALSE(json.contains("machine"));
    // B alone, played as run plays it, gives B's side of the first run.
    const testing::Outcome text = runArgs({"compare", "--vs=machine=amadigi", "--vs=spin-rate=18", "--runs=4", "--days=5",
                                           "--seed=3"});
    // A machine and another setting can be given for B together, each in its own --vs.
    ASSERT_EQ(text.code, 0) << text.err;
    EXPECT_NE(text.out.find("B plays 甘デジ"), std::string::npos);
    // Naming two machines for B is a usage error, even though both names exist.
    EXPECT_EQ(runArgs({"compare", "--vs=machine=amadigi", "--vs=machine=miraxio"}).code, 2);
}

}  // namespace
}  // namespace pachisim::cli
