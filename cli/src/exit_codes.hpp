// The exit codes of every command, in one table: each code, its name in the
// code and the catalogue key of what the help says of it.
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
    std::string_view helpKey;
};

// In the order the help lists them ("Exit codes: 0 done; 1 ...").
inline constexpr std::array<ExitCode, 5> exitCodes = {{
    {kExitOk, "help.exit.done"},
    {kExitBadParameter, "help.exit.badParameter"},
    {kExitUsage, "help.exit.usage"},
    {kExitWriteFailed, "help.exit.writeFailed"},
    {kExitResource, "help.exit.resource"},
}};

}  // namespace pachisim::cli
