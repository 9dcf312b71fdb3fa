// The exact expected values of a machine, from its Markov chain and the
// probabilities of a draw (its counts of outputs out of 2^32), independent
// of the simulation, closing time and saved balls aside. A Normal period
// runs from an entry into Normal to the next one.
#pragma once

#include <optional>

#include "pachisim/machine_description.hpp"

namespace pachisim {

struct MachineExpectation {
    double normalSpinsPerPeriod = 0;   // Normal spins of one Normal period
    double supportSpinsPerPeriod = 0;  // support spins of the chain (or trigger stretch) that follows
    double firstHitsPerPeriod = 0;     // 1, or less with a time trigger that may end without a hit
    double hitsPerPeriod = 0;
    double payoutPerPeriod = 0;        // balls of the rounds and the support deltas
    double ballsPerFirstHit = 0;       // 期待出玉 at the given balls per round and delta
    double meanChain = 0;              // L, hits per chain
    double continuation = 0;           // 1 - 1/L
    double payoutPerNormalSpin = 0;    // g
    double borderOwnBalls = 0;         // 250 / g: spins per 1000 yen where play breaks even on own balls
};

// The expected values of `machine` at `ballsPerRound` and `supportBallDelta`;
// none when its chains (nearly) never end.
std::optional<MachineExpectation> expectedValues(const Machine& machine, double ballsPerRound,
                                                 double supportBallDelta);

// The border on cash at `exchangeRate` yen a ball: 1000 / (g x exchangeRate).
double cashBorder(const MachineExpectation& expectation, double exchangeRate);

// Most support spins per Normal spin, on average, that a machine may play:
// beyond it a chain hardly ever ends, and a day with carry-over would not.
inline constexpr double mostSupportSpinsPerNormalSpin = 100;

}  // namespace pachisim
