// The subcommands of pachisim; each registers its options on the app and
// returns what runs it.
#pragma once

#include "common.hpp"

namespace pachisim::cli {

Command addRunCommand(CLI::App& app);
Command addDaysCommand(CLI::App& app);
// `showProgress`: stderr is a terminal, so a long sweep shows a progress bar.
Command addSweepCommand(CLI::App& app, bool showProgress);

// The engine's run as every command plays it.
RunResults playRunResults(const RunParameters& parameters, RandomSource& source);

// The engine's run, its final tally, with `observer` seeing each day.
RunTally playRunTally(const RunParameters& parameters, RandomSource& source, const DayObserver& observer = {});

}  // namespace pachisim::cli
