// The subcommands of pachisim; each registers its options on the app and
// returns what runs it.
#pragma once

#include "options.hpp"

namespace pachisim::cli {

Command addRunCommand(CLI::App& app);
Command addDaysCommand(CLI::App& app);
Command addSweepCommand(CLI::App& app);
Command addRiskCommand(CLI::App& app);
Command addCompareCommand(CLI::App& app);
Command addMeasuredCommand(CLI::App& app);
Command addMachinesCommand(CLI::App& app);  // machines.hpp
Command addTableCommand(CLI::App& app);

}  // namespace pachisim::cli
