// `pachisim completion`: the scripts complete what the program registers,
// tried in a real bash by calling the completion function as bash does; the
// zsh and fish scripts are checked by their shells' syntax check where those
// shells are installed.
#include "cli_runner.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pachisim::cli {
namespace {

using testing::runArgs;

// The output of a shell command line.
std::string shellOutput(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

bool installed(const std::string& program) {
    return shellOutput("command -v " + program + " >/dev/null 2>&1 && echo yes") == "yes\n";
}

// A file holding `text`, in the test's own scratch directory.
std::string scriptFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + "pachisim_completion_" + name;
    std::ofstream(path) << text;
    return path;
}

// What bash's completion of `pachisim` offers for the words typed so far
// (the last one is the word being completed), one reply a line.
std::string bashReplies(const std::string& script, const std::vector<std::string>& words) {
    std::string array = "pachisim";
    for (const std::string& word : words) array += " '" + word + "'";
    return shellOutput("bash --norc --noprofile -c 'source \"$0\"; COMP_WORDS=(" + array + "); COMP_CWORD=" +
                       std::to_string(words.size()) + "; _pachisim; printf \"%s\\n\" \"${COMPREPLY[@]}\"' '" + script +
                       "'");
}

TEST(Completion, BashCompletesCommandsOptionsAndTheirValues) {
    const auto script = runArgs({"completion", "bash"});
    ASSERT_EQ(script.code, 0) << script.err;
    const std::string path = scriptFile("bash", script.out);
    struct Case {
        std::vector<std::string> words;
        std::string replies;
    };
    const Case cases[] = {
        {{"ri"}, "risk\n"},
        {{"me"}, "measured\n"},
        {{"run", "--spin"}, "--spin-rate=\n"},
        {{"run", "--format=j"}, "--format=json\n"},
        {{"days", "--format=c"}, "--format=csv\n"},
        {{"--lang=e"}, "--lang=en\n"},
        {{"sweep", "--lang=j"}, "--lang=ja\n"},  // a global option after the command
        {{"sweep", "--th"}, "--threads=\n"},
        {{"run", "--plo"}, "\n"},  // --plot is an option of days, not of run
        {{"help", "co"}, "compare\ncompletion\n"},
        {{"completion", "f"}, "fish\n"},
        {{"--lang=ja", "risk", "--bank"}, "--bankroll=\n"},  // the command after a global option
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.back());
        EXPECT_EQ(bashReplies(path, c.words), c.replies);
    }
}

TEST(Completion, BashOffersEveryCommandTheHelpLists) {
    const std::string path = scriptFile("bash_all", runArgs({"completion", "bash"}).out);
    const std::string offered = bashReplies(path, {""});
    // The help's list of commands: the indented lines after "Commands:".
    std::istringstream help(runArgs({"--help"}).out);
    std::string line;
    bool inList = false;
    int commands = 0;
    while (std::getline(help, line)) {
        if (line == "Commands:") {
            inList = true;
            continue;
        }
        if (!inList) continue;
        if (line.rfind("  ", 0) != 0) break;
        const std::string name = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_NE(offered.find(name + "\n"), std::string::npos) << name;
        ++commands;
    }
    EXPECT_GE(commands, 6);
}

TEST(Completion, ZshAndFishScriptsParse) {
    for (const std::string shell : {"zsh", "fish"}) {
        SCOPED_TRACE(shell);
        if (!installed(shell)) {
            std::cout << "(" << shell << " is not installed: its script is not checked)\n";
            continue;
        }
        const auto script = runArgs({"completion", shell});
        ASSERT_EQ(script.code, 0);
        const std::string path = scriptFile(shell, script.out);
        EXPECT_EQ(shellOutput(shell + " -n " + path + " 2>&1; echo $?"), "0\n");
    }
    // The descriptions in fish's script are quoted: a Japanese one parses too.
    if (installed("fish")) {
        const std::string path = scriptFile("fish_ja", runArgs({"--lang=ja", "completion", "fish"}).out);
        EXPECT_EQ(shellOutput("fish -n " + path + " 2>&1; echo $?"), "0\n");
    }
}

TEST(Completion, ShellIsRequiredAndChecked) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"completion"}, "completion needs its argument SHELL: one of bash|zsh|fish"},
        {{"completion", "sh"}, "completion: 'sh' is not one of bash, zsh, fish"},
        {{"completion", "bash", "zsh"}, "unexpected argument 'zsh'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        const auto result = runArgs(c.args);
        EXPECT_EQ(result.code, 2);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
}  // namespace pachisim::cli
