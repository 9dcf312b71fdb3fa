// Shell completion scripts made from the declared commands and options.
#pragma once

#include <string>
#include <string_view>

#include "command_tree.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// The completion script of the commands and options of `tree` for `shell`
// (bash, zsh or fish), with descriptions in `language`; empty for another
// shell. `pachisim completion SHELL` (cli.cpp) prints it for the whole
// program.
std::string completionScript(const CommandTree& tree, std::string_view shell, render::Language language);

}  // namespace pachisim::cli
