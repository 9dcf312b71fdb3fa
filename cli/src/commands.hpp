// The subcommands of pachisim; each registers its options on the app and
// returns what runs it.
#pragma once

#include "options.hpp"

namespace pachisim::cli {

Command addRunCommand(CLI::App& app);
Command addDaysCommand(CLI::App& app);
// `showProgress`: stderr is a terminal, so a long sweep shows a progress bar.
Command addSweepCommand(CLI::App& app, bool showProgress);

}  // namespace pachisim::cli
