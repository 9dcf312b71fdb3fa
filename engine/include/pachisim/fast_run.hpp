// The fast multi-day run: the same tally, figures, day reports and final
// source state as playRun and runSimulation, bit for bit, from MT19937
// blocks generated whole and runs of misses played in closed form. Either
// path may serve wherever the other does.
#pragma once

#include "pachisim/fast_generator.hpp"
#include "pachisim/run.hpp"

namespace pachisim {

// As playRun: plays the whole run and returns its final tally; `observer`,
// when set, sees each day. Draws exactly the outputs that playRun draws.
RunTally fastPlayRun(const RunParameters& parameters, RandomSource& source,
                     const DayObserver& observer = {});

// As fastPlayRun, generating blocks at `level`, which must be supported.
RunTally fastPlayRun(const RunParameters& parameters, RandomSource& source,
                     const DayObserver& observer, SimdLevel level);

// As runSimulation: the six figures of the whole run.
RunResults fastRunSimulation(const RunParameters& parameters, RandomSource& source);

}  // namespace pachisim
