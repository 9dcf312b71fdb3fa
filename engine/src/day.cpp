// One day: the spin loop with its budget tests, then the accounting.

#include "pachisim/day.hpp"

namespace pachisim {

DayOutcome settleDay(const MachineState& state, const RunParameters& parameters) {
    // A day whose balance bottomed out at -300 needs 300 balls from outside: saved balls first,
    // cash for the rest.
    const double shortfall = -state.lowestBalance;
    const double saved = parameters.savedBalls;
    double investment = 0;
    if (shortfall > saved) {
        // The cast drops the fraction and the + 1 below adds a whole unit, so 2.4 units short pays
        // for 3, and exactly 2 also pays for 3.
        const auto cashUnits = static_cast<std::int32_t>((shortfall - saved) / ballsPerCashUnit);
        investment = saved * parameters.exchangeRate +
                     static_cast<double>((cashUnits + 1) * cashUnitYen);
    } else {
        investment = shortfall * parameters.exchangeRate;
    }
    DayOutcome outcome;
    outcome.ballBalance = state.ballBalance;
    outcome.lowestBalance = state.lowestBalance;
    outcome.dayInvestment = investment;
    // Measured from the lowest point, because the balls brought in count as held: ending at 500
    // after a low of -300 values 800 balls.
    outcome.dayNetGain = (state.ballBalance - state.lowestBalance) * parameters.exchangeRate - investment;
    return outcome;
}

DayOutcome simulateDay(const RunParameters& parameters, RandomSource& source, RunTally& tally,
                       MachineState& state) {
    state = MachineState{};
    const double spinBudget = spinsPerHour * parameters.playHours;
    const Machine& machine = machineOf(parameters);
    enterMode(state, PlayMode::Normal, tally);
    for (;;) {
        if (state.mode == PlayMode::Normal) {
            // Written as a negation so that a NaN budget also ends the day.
            if (!(state.daySpins < spinBudget)) break;
            if (timeTriggerReached(state, machine)) {
                enterTimeTrigger(state, machine, tally);
                continue;
            }
        } else {
            // Tested before the budget, so a finished stretch changes mode even when the hours are
            // up.
            if (stretchLimitReached(state)) {
                enterModeAfterStretchLimit(state, machine, tally);
                continue;
            }
            // With a budget of 100, support play stops at 101 spins; with carry-over it runs on
            // until Normal's test ends the day.
            if (parameters.carryOver == 0 && state.daySpins > spinBudget) break;
        }
        playSpin(state, parameters, source, tally);
    }
    return settleDay(state, parameters);
}

DayOutcome simulateDay(const RunParameters& parameters, RandomSource& source, RunTally& tally) {
    MachineState state;
    return simulateDay(parameters, source, tally, state);
}

}  // namespace pachisim
