// The machine's modes, lottery outcomes and spin steps.

#include "pachisim/machine.hpp"

namespace pachisim {
namespace {

// Settles a hit: payout, balance, tally payout, chain.
void settleHit(MachineState& state, const RunParameters& parameters, const MachineRow& hit, RunTally& tally) {
    const double payout = parameters.ballsPerRound * hit.rounds;
    state.ballBalance += payout;
    tally.totalPayoutBalls += payout;
    // The chain grows before the caller enters the next mode, because enterMode records the chain
    // and clears it on a return to Normal.
    state.chain += 1;
}

// A spin in ProbabilityChange or TimeShortening: supported, no cost.
void playSupportSpin(MachineState& state, const RunParameters& parameters, const Machine& machine,
                     RandomSource& source, RunTally& tally, double& stretchSpins) {
    const PlayMode mode = state.mode;
    // This is the caller's pcSpins or tsSpins by reference. It is counted before the draw, so that
    // a hit which enters the same mode again restarts it at 0.
    stretchSpins += 1;
    state.daySpins += 1;
    state.ballBalance += parameters.supportBallDelta;
    tally.totalPayoutBalls += parameters.supportBallDelta;
    const double odds = machine.odds[static_cast<std::size_t>(mode)];
    if (const MachineRow* hit = classifyLotteryNumber(machine, mode, source.drawLotteryNumber(odds, machine.scale))) {
        settleHit(state, parameters, *hit, tally);
        // A hit in the time trigger's stretch starts a chain of its own.
        if (state.triggerStretch) tally.firstHits += 1;
        // This comes last because it clears triggerStretch, which the first-hit count above still
        // has to read.
        enterMode(state, hit->next, tally, hit->stretchSpins);
    }
}

}  // namespace

std::optional<HitOutcome> classifyLotteryNumber(std::int32_t number) {
    const MachineRow* row = classifyLotteryNumber(defaultMachine(), PlayMode::Normal, number);
    if (row == nullptr) return std::nullopt;
    return HitOutcome{static_cast<int>(row->rounds), row->next};
}

const MachineRow* classifyLotteryNumber(const Machine& machine, PlayMode mode, std::int32_t number) {
    // Without this check a number of 0 or less would match the first row.
    if (number < 1) return nullptr;
    // Each row's last is an inclusive upper bound and the first fit wins, so rows must be in
    // ascending order. With bounds 10 and 30, number 10 takes the first row, 11 the second, and 31
    // is a miss.
    for (const MachineRow& row : machine.rowsOf(mode)) {
        if (number <= row.last) return &row;
    }
    return nullptr;
}

void enterMode(MachineState& state, PlayMode mode, RunTally& tally, double stretchSpins) {
    // Both records are taken before the switch, since the Normal case sets the chain back to 0.
    // Support modes keep the chain running.
    if (state.chain > tally.longestChain) tally.longestChain = state.chain;
    if (state.chain > state.dayLongestChain) state.dayLongestChain = state.chain;
    switch (mode) {
        case PlayMode::Normal:
            state.chain = 0;
            state.normalSpins = 0;
            break;
        case PlayMode::ProbabilityChange:
            state.pcSpins = 0;
            state.pcLimit = stretchSpins;
            break;
        case PlayMode::TimeShortening:
            state.tsSpins = 0;
            state.tsLimit = stretchSpins;
            break;
    }
    // Every entry clears the mark, so only enterTimeTrigger, which sets it afterwards, leaves it
    // on.
    state.triggerStretch = false;
    state.mode = mode;
}

void enterMode(MachineState& state, PlayMode mode, RunTally& tally) {
    // Normal also gets timeShorteningSpins here, but enterMode ignores the count for that mode.
    enterMode(state, mode, tally,
              mode == PlayMode::ProbabilityChange ? probabilityChangeSpinCap : timeShorteningSpins);
}

bool stretchLimitReached(const MachineState& state) {
    switch (state.mode) {
        // With a limit of 100 this turns true once the 100th spin is counted; a limit of 0 is
        // reached at once.
        case PlayMode::ProbabilityChange: return state.pcSpins >= state.pcLimit;
        case PlayMode::TimeShortening: return state.tsSpins >= state.tsLimit;
        case PlayMode::Normal: break;
    }
    return false;
}

PlayMode modeAfterStretchLimit(PlayMode mode) {
    return mode == PlayMode::ProbabilityChange ? PlayMode::TimeShortening : PlayMode::Normal;
}

void enterModeAfterStretchLimit(MachineState& state, const Machine& machine, RunTally& tally) {
    // The spin count matters only on the step from ProbabilityChange to TimeShortening; the step
    // on to Normal ignores it.
    enterMode(state, modeAfterStretchLimit(state.mode), tally, machine.shortSpinsAfterCap);
}

bool timeTriggerReached(const MachineState& state, const Machine& machine) {
    return machine.hasTimeTrigger && state.mode == PlayMode::Normal &&
           state.normalSpins >= machine.triggerNormalSpins;
}

void enterTimeTrigger(MachineState& state, const Machine& machine, RunTally& tally) {
    enterMode(state, PlayMode::TimeShortening, tally, machine.triggerShortSpins);
    // Set after enterMode, which would otherwise clear it.
    state.triggerStretch = true;
}

void playSpin(MachineState& state, const RunParameters& parameters, RandomSource& source,
              RunTally& tally) {
    const Machine& machine = machineOf(parameters);
    switch (state.mode) {
        case PlayMode::Normal: {
            state.ballBalance -= ballsPer1000Yen / parameters.spinRate;
            state.daySpins += 1;
            state.normalSpins += 1;
            // The low is sampled after the cost and before any payout: from -100, a cost of 10
            // records -110 even if this spin hits.
            if (state.ballBalance < state.lowestBalance) state.lowestBalance = state.ballBalance;
            const double odds = machine.odds[static_cast<std::size_t>(PlayMode::Normal)];
            if (const MachineRow* hit =
                    classifyLotteryNumber(machine, PlayMode::Normal, source.drawLotteryNumber(odds, machine.scale))) {
                settleHit(state, parameters, *hit, tally);
                tally.firstHits += 1;
                // A hit whose next mode is Normal still counts as a chain of 1, as settleHit has
                // already raised it.
                enterMode(state, hit->next, tally, hit->stretchSpins);
            }
            break;
        }
        case PlayMode::ProbabilityChange:
            playSupportSpin(state, parameters, machine, source, tally, state.pcSpins);
            break;
        case PlayMode::TimeShortening:
            playSupportSpin(state, parameters, machine, source, tally, state.tsSpins);
            break;
    }
}

}  // namespace pachisim
