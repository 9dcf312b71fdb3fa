// The subcommands of pachisim; each registers its options on the app and
// returns what runs it.
#pragma once

#include "options.hpp"
#include "pachisim/analysis/registry.hpp"

namespace pachisim::cli {

// A question of the registry as a command (question_command.cpp).
Command addQuestionCommand(DeclaredCommand program, const analysis::Question& question);
Command addMachinesCommand(DeclaredCommand program);  // machines.hpp

}  // namespace pachisim::cli
