// The machine's modes, lottery outcomes and spin steps.

#include "pachisim/machine.hpp"

namespace pachisim {
namespace {

// Settles a hit: payout, balance, tally payout, chain.
void settleHit(MachineState& state, const RunParameters& parameters, const HitOutcome& hit,
               RunTally& tally) {
    const double payout = parameters.ballsPerRound * static_cast<double>(hit.rounds);
    state.ballBalance += payout;
    tally.totalPayoutBalls += payout;
    state.chain += 1;
}

// A spin in ProbabilityChange or TimeShortening: supported, no cost.
void playSupportSpin(MachineState& state, const RunParameters& parameters, RandomSource& source,
                     RunTally& tally, double& stretchSpins, double odds) {
    stretchSpins += 1;
    state.daySpins += 1;
    state.ballBalance += parameters.supportBallDelta;
    tally.totalPayoutBalls += parameters.supportBallDelta;
    if (const auto hit = classifyLotteryNumber(source.drawLotteryNumber(odds))) {
        settleHit(state, parameters, *hit, tally);
        enterMode(state, hit->nextMode, tally);
    }
}

}  // namespace

std::optional<HitOutcome> classifyLotteryNumber(std::int32_t number) {
    if (number < 1 || number > 100) return std::nullopt;
    if (number <= 12) return HitOutcome{15, PlayMode::ProbabilityChange};
    if (number <= 50) return HitOutcome{7, PlayMode::ProbabilityChange};
    if (number <= 65) return HitOutcome{0, PlayMode::ProbabilityChange};
    return HitOutcome{7, PlayMode::TimeShortening};
}

void enterMode(MachineState& state, PlayMode mode, RunTally& tally) {
    if (state.chain > tally.longestChain) tally.longestChain = state.chain;
    if (state.chain > state.dayLongestChain) state.dayLongestChain = state.chain;
    switch (mode) {
        case PlayMode::Normal: state.chain = 0; break;
        case PlayMode::ProbabilityChange: state.pcSpins = 0; break;
        case PlayMode::TimeShortening: state.tsSpins = 0; break;
    }
    state.mode = mode;
}

bool stretchLimitReached(const MachineState& state) {
    switch (state.mode) {
        case PlayMode::ProbabilityChange: return state.pcSpins >= probabilityChangeSpinCap;
        case PlayMode::TimeShortening: return state.tsSpins >= timeShorteningSpins;
        case PlayMode::Normal: break;
    }
    return false;
}

PlayMode modeAfterStretchLimit(PlayMode mode) {
    return mode == PlayMode::ProbabilityChange ? PlayMode::TimeShortening : PlayMode::Normal;
}

void playSpin(MachineState& state, const RunParameters& parameters, RandomSource& source,
              RunTally& tally) {
    switch (state.mode) {
        case PlayMode::Normal: {
            state.ballBalance -= ballsPer1000Yen / parameters.spinRate;
            state.daySpins += 1;
            if (state.ballBalance < state.lowestBalance) state.lowestBalance = state.ballBalance;
            if (const auto hit = classifyLotteryNumber(source.drawLotteryNumber(normalOdds))) {
                settleHit(state, parameters, *hit, tally);
                tally.firstHits += 1;
                enterMode(state, hit->nextMode, tally);
            }
            break;
        }
        case PlayMode::ProbabilityChange:
            playSupportSpin(state, parameters, source, tally, state.pcSpins, probabilityChangeOdds);
            break;
        case PlayMode::TimeShortening:
            playSupportSpin(state, parameters, source, tally, state.tsSpins, normalOdds);
            break;
    }
}

}  // namespace pachisim
