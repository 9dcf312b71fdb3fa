// Bit-for-bit comparisons of what a run leaves: every tally field and
// every day report, by the bits of the doubles (so -0 and 0 differ).
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "pachisim/run.hpp"

namespace pachisim::testsupport {

// Turns doubles into their bit patterns and compares two tallies or two day reports field by
// field. Two NaNs with the same bits count as equal here, which == on doubles would deny.
inline std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Each field has its own non-fatal check, so one failing run names all the fields that differ. A
// field added to RunTally is not covered until it gets a line here.
inline void expectSameTally(const RunTally& a, const RunTally& b) {
    EXPECT_EQ(bits(a.firstHits), bits(b.firstHits));
    EXPECT_EQ(bits(a.totalPayoutBalls), bits(b.totalPayoutBalls));
    EXPECT_EQ(bits(a.longestChain), bits(b.longestChain));
    EXPECT_EQ(bits(a.bestWin), bits(b.bestWin));
    EXPECT_EQ(bits(a.maxInvestment), bits(b.maxInvestment));
    EXPECT_EQ(bits(a.sumInvestment), bits(b.sumInvestment));
    EXPECT_EQ(bits(a.sumNetGain), bits(b.sumNetGain));
}

// The day is compared with plain ==; the other fields go through bits.
inline void expectSameDay(const DayReport& a, const DayReport& b) {
    EXPECT_EQ(a.day, b.day);
    EXPECT_EQ(bits(a.spins), bits(b.spins));
    EXPECT_EQ(bits(a.firstHits), bits(b.firstHits));
    EXPECT_EQ(bits(a.longestChain), bits(b.longestChain));
    EXPECT_EQ(bits(a.outcome.ballBalance), bits(b.outcome.ballBalance));
    EXPECT_EQ(bits(a.outcome.lowestBalance), bits(b.outcome.lowestBalance));
    EXPECT_EQ(bits(a.outcome.dayInvestment), bits(b.outcome.dayInvestment));
    EXPECT_EQ(bits(a.outcome.dayNetGain), bits(b.outcome.dayNetGain));
}

}  // namespace pachisim::testsupport
