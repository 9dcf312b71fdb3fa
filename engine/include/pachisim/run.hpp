// The multi-day run: dayCount days from one seeded source, folded into the
// run tally and reduced to the six whole-number figures.
#pragma once

#include <cstdint>
#include <functional>

#include "pachisim/day.hpp"

namespace pachisim {

// The six figures in display order; each a truncation toward zero.
struct RunResults {
    std::int32_t longestChain = 0;
    std::int32_t averagePayout = 0;      // balls per first hit
    std::int32_t bestWin = 0;            // yen
    std::int32_t averageInvestment = 0;  // yen per day
    std::int32_t maxInvestment = 0;      // yen
    std::int32_t averageNetGain = 0;     // yen per day

    friend bool operator==(const RunResults&, const RunResults&) = default;
};

// Folds one day's investment and net gain into the tally.
void recordDay(RunTally& tally, const DayOutcome& outcome);

// Reduces the tally of `dayCount` days to the six figures.
RunResults summarizeRun(const RunTally& tally, std::int32_t dayCount);

// Double to 32-bit signed integer, truncating toward zero; saturates
// outside the range (validated runs never get there).
std::int32_t truncateToInt32(double value);

// What one played day shows a caller besides its outcome.
struct DayReport {
    std::int32_t day = 0;      // 1-based
    double spins = 0;          // spins played that day
    double firstHits = 0;      // first hits drawn that day
    double longestChain = 0;   // longest chain reached that day
    DayOutcome outcome;
};

// Called once after each day, in day order.
using DayObserver = std::function<void(const DayReport&)>;

// The reference run, a spin at a time exactly as the machine is described;
// front ends play the fast path of simulation.hpp, which must agree with it.

// Plays the whole run and returns its final tally; `observer`, when set,
// sees each day. What is computed does not depend on the observer.
RunTally referencePlayRun(const RunParameters& parameters, RandomSource& source,
                          const DayObserver& observer = {});

// Plays the whole run on validated parameters from an already seeded source.
RunResults referenceRunSimulation(const RunParameters& parameters, RandomSource& source);

}  // namespace pachisim
