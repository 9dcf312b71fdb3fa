// Record once, replay the money. Nothing in a day's play reads a balance:
// the spins, modes, lottery numbers and jackpots of a run depend on the
// source, playHours, carryOver and dayCount alone, and are the same for
// every exchangeRate, spinRate, ballsPerRound, supportBallDelta and
// savedBalls. recordRun plays a run once on the fast path and keeps one
// event per run of spins; replayRun then gives, for many parameter sets
// that differ from the recorded one only in those five money conditions,
// exactly what simulateRun gives, by replaying the balls and the money run
// of spins by run of spins, in the same order and with sums that give the
// same bits as the fast run's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "pachisim/simulation.hpp"

namespace pachisim {

// What one recorded day shows besides its money.
struct RecordedDay {
    std::uint32_t eventEnd = 0;  // one past the day's last event
    double spins = 0;            // as DayReport::spins
    double firstHits = 0;        // as DayReport::firstHits
    double longestChain = 0;     // as DayReport::longestChain
};

// One recorded run. The events' layout is the engine's own; a record is
// filled by recordRun and read by replayRun. About one event (4 bytes) per
// run of spins: some 119,000 events, 463 KiB, for the largest run.
struct RunRecord {
    RunParameters parameters;           // the recorded run's
    RandomSource start;                 // the source as the run found it
    std::vector<std::uint32_t> events;  // one per run of spins, in play order
    std::vector<RecordedDay> days;      // one per day, in day order
    double firstHits = 0;               // the run's tally fields that no money condition moves
    double longestChain = 0;
    std::int64_t normalSpins = 0;       // spins in Normal over the run
    std::int64_t supportSpins = 0;      // spins in the support modes over the run
    std::vector<double> classRounds;          // the rounds of each payout class (the engine's own)
    std::vector<std::int64_t> hitsByPayout;   // hits by payout class
};

// True when a run of `b` plays the same events as a recorded run of `a`, so
// that replayRun can give b's results from a's record: playHours, carryOver
// and dayCount are equal, and so are the machines. The five money
// conditions may differ.
bool sameEvents(const RunParameters& a, const RunParameters& b);

// Plays the run of `parameters` from `source` as simulateRun does, leaving
// the source in the same state, and records its events into `record`,
// whose buffers are reused from one call to the next.
void recordRun(const RunParameters& parameters, RandomSource& source, RunRecord& record);

// As recordRun, generating blocks at `level`, which must be supported.
void recordRun(const RunParameters& parameters, RandomSource& source, RunRecord& record, SimdLevel level);

// As recordRun, into a new record.
RunRecord recordRun(const RunParameters& parameters, RandomSource& source);

// Called once per day of each variant: the variant's index and its day.
// Each variant's days come in day order; the days of different variants
// may interleave in any order.
using VariantDayObserver = std::function<void(std::size_t variant, const DayReport&)>;

// For each i below the smaller of the two sizes, sets tallies[i] to what
// simulateRun(variants[i], source, observer) returns for a copy of the
// source that the record started from, and shows each of its days to
// `observer` (when set) with the index i: the same tally, bit for bit, and
// the same day reports. A variant for which sameEvents(record.parameters,
// variant) is false is played in full from the recorded start, so its
// results are still exact, at the cost of a run. Variants must be valid
// parameters, as for simulateRun.
//
// All variants are replayed in one pass over the events. Variants that
// differ only in exchangeRate and savedBalls share their balls, and only
// each day's settlement is replayed for each of them.
void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer = {});

// As replayRun, with the vector code of `level` (none for Scalar), which
// must be supported; every level gives the same results.
void replayRun(const RunRecord& record, std::span<const RunParameters> variants, std::span<RunTally> tallies,
               const VariantDayObserver& observer, SimdLevel level);

}  // namespace pachisim
