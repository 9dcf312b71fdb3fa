// The machine ミラクシオ spin by spin: three play modes, the jackpot lottery
// and its outcome table, what a spin costs or returns in each mode, and how
// a chain of jackpots is counted.
#pragma once

#include <cstdint>
#include <optional>

#include "pachisim/machine_description.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/random_source.hpp"
#include "pachisim/tally.hpp"

namespace pachisim {

// ミラクシオ's constants; its description (defaultMachine()) holds the same.
inline constexpr double normalOdds = 128.5;
inline constexpr double probabilityChangeOdds = 12.85;
inline constexpr double ballsPer1000Yen = 250;
inline constexpr double timeShorteningSpins = 40;
inline constexpr double probabilityChangeSpinCap = 10000;

// What a winning lottery number pays (rounds of ballsPerRound) and where it leads.
struct HitOutcome {
    int rounds = 0;  // 15, 7 or 0
    PlayMode nextMode = PlayMode::ProbabilityChange;

    friend bool operator==(const HitOutcome&, const HitOutcome&) = default;
};

// One day's machine and ball state; fresh every day.
struct MachineState {
    PlayMode mode = PlayMode::Normal;
    double daySpins = 0;       // spins today, all modes
    double pcSpins = 0;        // spins in the current ProbabilityChange stretch
    double tsSpins = 0;        // spins in the current TimeShortening stretch
    double ballBalance = 0;    // balls relative to the start of the day
    double lowestBalance = 0;  // lowest balance right after a Normal spin's cost
    double chain = 0;          // hits since the machine last entered Normal
    double dayLongestChain = 0;  // longest chain reached today (reporting only)
    double pcLimit = probabilityChangeSpinCap;  // the cap of the current ProbabilityChange stretch
    double tsLimit = timeShorteningSpins;       // the length of the current TimeShortening stretch
    double normalSpins = 0;      // Normal spins since the machine last entered Normal
    bool triggerStretch = false;  // the current TimeShortening stretch is the time trigger's
};

// The outcome of lottery number `number` on ミラクシオ (1-100 hit), or none for a miss.
std::optional<HitOutcome> classifyLotteryNumber(std::int32_t number);

// The row of `machine` that lottery number `number`, drawn in `mode`, falls
// in, or none for a miss (a number above the lottery scale).
const MachineRow* classifyLotteryNumber(const Machine& machine, PlayMode mode, std::int32_t number);

// The machine that a run of `parameters` plays.
inline const Machine& machineOf(const RunParameters& parameters) {
    return parameters.machine ? *parameters.machine : defaultMachine();
}

// Makes `mode` current with the entry steps: longest chain, reset, mode;
// a support stretch gets `stretchSpins` as its cap or length.
void enterMode(MachineState& state, PlayMode mode, RunTally& tally, double stretchSpins);

// As above with ミラクシオ's stretches (10000 and 40 spins).
void enterMode(MachineState& state, PlayMode mode, RunTally& tally);

// True when the current support stretch has used up its spins.
bool stretchLimitReached(const MachineState& state);

// The mode that follows a stretch whose limit was reached.
PlayMode modeAfterStretchLimit(PlayMode mode);

// The entry that follows a reached stretch limit on `machine`: TimeShortening
// for shortSpinsAfterCap spins after ProbabilityChange, Normal after
// TimeShortening.
void enterModeAfterStretchLimit(MachineState& state, const Machine& machine, RunTally& tally);

// The time trigger: true when `machine` has one and the machine, in Normal,
// has played its count of Normal spins since it last entered Normal.
bool timeTriggerReached(const MachineState& state, const Machine& machine);

// Enters the time trigger's TimeShortening stretch (no spin is played).
void enterTimeTrigger(MachineState& state, const Machine& machine, RunTally& tally);

// Plays one spin in the current mode with one draw from `source`.
void playSpin(MachineState& state, const RunParameters& parameters, RandomSource& source,
              RunTally& tally);

}  // namespace pachisim
