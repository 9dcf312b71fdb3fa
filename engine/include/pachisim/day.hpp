// One day at the machine: a spin budget of playHours hours, the carry-over
// rule at closing, and the money accounting of the day's balls.
#pragma once

#include <cstdint>

#include "pachisim/machine.hpp"

namespace pachisim {

inline constexpr double spinsPerHour = 250;
inline constexpr std::int32_t cashUnitYen = 500;
inline constexpr double ballsPerCashUnit = 125;

struct DayOutcome {
    double ballBalance = 0;    // final balance, relative to the start of the day
    double lowestBalance = 0;  // lowest sampled balance, 0 or less
    double dayInvestment = 0;  // yen put in, 0 or more
    double dayNetGain = 0;     // yen won; negative for a loss

    friend bool operator==(const DayOutcome&, const DayOutcome&) = default;
};

// Plays one day from a fresh machine state and returns its outcome; raises
// firstHits, totalPayoutBalls and longestChain of `tally` as it goes.
DayOutcome simulateDay(const RunParameters& parameters, RandomSource& source, RunTally& tally);

// As simulateDay, also handing back the day's final machine state.
DayOutcome simulateDay(const RunParameters& parameters, RandomSource& source, RunTally& tally,
                       MachineState& finalState);

// The end-of-day accounting of a played day: shortfall, cash units, money.
DayOutcome settleDay(const MachineState& state, const RunParameters& parameters);

}  // namespace pachisim
