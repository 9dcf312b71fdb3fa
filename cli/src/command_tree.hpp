// The program's commands and options as plain data, read off the parser's
// declarations (parser.cpp) for what lists them without parsing: the
// completion scripts.
#pragma once

#include <string>
#include <vector>

#include "declare.hpp"

namespace pachisim::cli {

struct CommandTree {
    struct Option {
        std::vector<std::string> longNames;  // without the leading dashes; none for a positional
        bool positional = false;             // an argument without a name (`completion`'s SHELL)
        bool takesValue = false;
        std::string typeName;                // "N", "ja|en", ...
        std::string helpKey;                 // the catalogue key of its description
    };
    struct Command {
        std::string name;
        std::string helpKey;
        bool listed = true;  // the help lists it
        std::vector<Option> options;
    };
    std::vector<Option> options;    // the program's own (--lang, --help, --version)
    std::vector<Command> commands;  // in the order the help lists them
};

// The commands and options declared on `program`.
CommandTree commandTree(const DeclaredCommand& program);

}  // namespace pachisim::cli
