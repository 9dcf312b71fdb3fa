// The exit codes of every command, in one table: each code, its name in the
// code and the catalogue keys of what the help and the man page say of it.
#pragma once

#include <array>
#include <string_view>

namespace pachisim::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitBadParameter = 1;  // a condition broke its rule
inline constexpr int kExitUsage = 2;
// Output that could not be written: standard output, or a file once the work is done.
inline constexpr int kExitWriteFailed = 3;
// The system could not give what the command needs: memory, threads.
inline constexpr int kExitResource = 4;

struct ExitCode {
    int code;
    std::string_view helpKey;  // the help's exit-code line
    std::string_view manKey;   // the man page's section of exit statuses
};

// In the order the help lists them ("Exit codes: 0 done; 1 ...").
inline constexpr std::array<ExitCode, 5> exitCodes = {{
    {kExitOk, "help.exit.done", "man.exit.done"},
    {kExitBadParameter, "help.exit.badParameter", "man.exit.badParameter"},
    {kExitUsage, "help.exit.usage", "man.exit.usage"},
    {kExitWriteFailed, "help.exit.writeFailed", "man.exit.writeFailed"},
    {kExitResource, "help.exit.resource", "man.exit.resource"},
}};

// Not the program's own code but what the shell shows when Ctrl-C ends a run
// while the progress bar shows (128 + SIGINT, the signal raised again); the
// man page lists it after the table.
inline constexpr ExitCode interruptedExit = {130, "", "man.exit.interrupted"};

}  // namespace pachisim::cli
