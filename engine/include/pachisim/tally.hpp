// The run-wide tally: seven doubles, all 0 at the start of a run and never
// reset between days. The machine raises the first three spin by spin; the
// multi-day run updates the other four once after each day.
#pragma once

namespace pachisim {

struct RunTally {
    double firstHits = 0;         // hits drawn in Normal mode
    double totalPayoutBalls = 0;  // round payouts plus every support delta
    double longestChain = 0;      // longest chain of hits seen
    double bestWin = 0;           // largest dayNetGain, never below 0 (yen)
    double maxInvestment = 0;     // largest dayInvestment, never below 0 (yen)
    double sumInvestment = 0;     // sum of dayInvestment (yen)
    double sumNetGain = 0;        // sum of dayNetGain (yen)
};

}  // namespace pachisim
