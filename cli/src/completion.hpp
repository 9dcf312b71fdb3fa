// Shell completion scripts made from the registered commands and options.
#pragma once

#include <string>
#include <string_view>

#include "options.hpp"

namespace pachisim::cli {

// The completion script of `app` for `shell` (bash, zsh or fish), with
// descriptions in `language`; empty for another shell.
std::string completionScript(const CLI::App& app, std::string_view shell, render::Language language);

// `pachisim completion SHELL`, which prints that script for the whole app.
Command addCompletionCommand(CLI::App& app);

}  // namespace pachisim::cli
