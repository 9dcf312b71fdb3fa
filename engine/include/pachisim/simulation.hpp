// The run that every front end plays: the fast path, which gives the same
// tally, figures, day reports and final source state as the reference run
// (referencePlayRun, referenceRunSimulation in run.hpp), bit for bit, from
// MT19937 blocks generated whole and runs of misses played in closed form.
#pragma once

#include "pachisim/fast_generator.hpp"
#include "pachisim/run.hpp"

namespace pachisim {

// Plays the whole run and returns its final tally; `observer`, when set,
// sees each day. Draws exactly the outputs that referencePlayRun draws.
RunTally simulateRun(const RunParameters& parameters, RandomSource& source,
                     const DayObserver& observer = {});

// As simulateRun, generating blocks at `level`, which must be supported.
RunTally simulateRun(const RunParameters& parameters, RandomSource& source,
                     const DayObserver& observer, SimdLevel level);

// The six figures of the whole run on validated parameters from an already
// seeded source.
RunResults runSimulation(const RunParameters& parameters, RandomSource& source);

}  // namespace pachisim
