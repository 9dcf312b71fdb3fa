// The command line read once, with the same rules for every option of
// every command: which command, the global options (--lang, --help,
// --version, before or after the command), each option once with exactly
// one value. The parser (parser.cpp alone) holds the options, their help
// and their checks; it never parses the line itself: CommandLine::bind gives
// each option its value.
#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "options.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// What the command line asks for.
struct Request {
    enum class Kind { Run, Help, Version };
    Kind kind = Kind::Run;
    std::optional<DeclaredCommand> command;  // the command to run, or whose help to show (none: the program's)
    // For Run: each value read, with the option of `command` it is for, in the order given.
    std::vector<std::pair<DeclaredOption, std::string>> values;
};

// A usage error of the command line; `command` is the name of the command
// named before it, if any (empty: none), for the hint to its help.
struct ArgumentError : UsageError {
    ArgumentError(std::string key, std::vector<std::string> arguments, std::string command);
    std::string command;
};

// The program on the parser: its global options (--lang, -h/--help,
// -V/--version), the help in `language`, and the commands declared on it.
class CommandLine {
public:
    explicit CommandLine(render::Language language);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    DeclaredCommand program();

    // Reads `args` against the commands declared (the subcommand "help"
    // shows help); throws ArgumentError:
    // - an unknown command or option, with the closest name when one is near;
    // - an option of another command, naming that command;
    // - an option without its value: at the end, or followed by an argument
    //   that starts with "--" and a letter ("--days --seed=1"), or by -h or
    //   -V; a value written with "=" may be empty ("--exchange-rate=");
    // - an option given twice, a value given to a flag, an argument that is
    //   not an option, a required option missing.
    // --help and -h anywhere give the help of the command named (or the
    // program's), whatever else is wrong, except an unknown command.
    Request read(const std::vector<std::string>& args);

    // Gives the values of `request` to their options and runs each option's
    // check and callback once, in the order the command declares them: the
    // one binding of what read() read (the UsageError of a refused value
    // comes out of it).
    void bind(const Request& request);

    std::string help(const Request& request) const;  // of the command asked for, or the program's

private:
    std::unique_ptr<Parser> parser_;
};

// "Run 'pachisim days --help' for usage." for the command named (empty:
// the program's).
std::string usageHint(std::string_view command, render::Language language);

// The language --lang asks for, if it is given as ja or en.
std::optional<render::Language> languageOption(const std::vector<std::string>& args);

// The name among `candidates` that `name` most likely means: the one it is
// the start of, when there is exactly one ("--spin"), or else the nearest
// by edits, if only a few letters apart ("--spin-rat", "rn"); or none.
std::optional<std::string> closestName(std::string_view name, const std::vector<std::string>& candidates);

}  // namespace pachisim::cli
