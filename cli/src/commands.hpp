// The subcommands of pachisim; each registers its options on the app and
// returns what runs it.
#pragma once

#include "common.hpp"

namespace pachisim::cli {

Command addRunCommand(CLI::App& app);

// The engine's run as every command plays it.
RunResults playRunResults(const RunParameters& parameters, RandomSource& source);

}  // namespace pachisim::cli
