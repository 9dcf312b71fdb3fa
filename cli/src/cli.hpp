// The pachisim command line: one entry point that parses the arguments,
// runs the command and writes its output, for main() and for tests.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// Runs `pachisim` with `args` (without the program name); returns the exit
// code: 0 success, 1 a parameter broke a rule, 2 a usage error, 3 output
// that could not be written (`out` failed, or a file after the work), 4 the
// system could not give what the command needs (memory).
// `out` is flushed before it returns. `errIsTerminal`: `err` is a terminal,
// where long commands show progress. `defaultLanguage`: the language of the
// texts when --lang is not given; none: the one LC_ALL, LC_MESSAGES and LANG
// ask for.
// `surroundings`: what else of the environment the texts depend on.
struct Surroundings {
    bool plainTerminal = false;  // the terminal takes no escape sequences (TERM=dumb or unset)
    // Not empty: the locale's codeset (legacyCodesetOfEnvironment), which the
    // texts a person reads are converted to; CSV and JSON stay UTF-8.
    std::string codeset;
    // The columns the help is wrapped to (main gives the terminal's width
    // when standard output is one).
    std::size_t helpWidth = 80;
};
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool errIsTerminal = false, std::optional<render::Language> defaultLanguage = std::nullopt,
           const Surroundings& surroundings = {});

// The language of the texts for `args`: that of --lang, else `defaultLanguage`
// or the locale's, as runCli chooses it.
render::Language languageOf(const std::vector<std::string>& args,
                            std::optional<render::Language> defaultLanguage = std::nullopt);

}  // namespace pachisim::cli
