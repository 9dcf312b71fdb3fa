// The known answers of whole runs seeded with 5489: the machine's six
// reference figures for six sets of conditions (the default conditions
// with carry-over on and off over 1000 days and one day, a losing run with
// support losses, and a run of two spins), worked out with the reference
// run and checked by hand against the published behaviour of the machine.
// Shared by the engine, fast-path, analysis and command-line tests.
#pragma once

#include <string>
#include <vector>

#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim::testsupport {

struct KnownRun {
    RunParameters parameters;
    std::vector<std::string> options;  // the same conditions as command-line options
    RunResults results;
};

inline const std::vector<KnownRun>& knownRuns() {
    static const std::vector<KnownRun> runs = {
        {{3.0, 20.0, 71.0, 0, 12, 2500, 1, 1000}, {}, {35, 1905, 100059, 17953, 80000, 9821}},
        {{3.0, 20.0, 71.0, 0, 12, 2500, 0, 1000}, {"--carry-over=0"}, {35, 1879, 102318, 18577, 92000, 8561}},
        {{3.0, 20.0, 71.0, 0, 12, 2500, 1, 1}, {"--days=1"}, {16, 2378, 32172, 5863, 5863, 32172}},
        {{3.0, 20.0, 71.0, 0, 12, 2500, 0, 1}, {"--carry-over=0", "--days=1"}, {10, 1977, 15345, 5863, 5863, 15345}},
        {{4.0, 20.0, 0, -10, 2, 0, 0, 10},
         {"--exchange-rate=4.0", "--balls-per-round=0", "--support-delta=-10", "--play-hours=2", "--saved-balls=0",
          "--carry-over=0", "--days=10"},
         {14, -898, 0, 21650, 24000, -23390}},
        {{3.0, 20.0, 71.0, 0, 0.004, 0, 0, 1},
         {"--play-hours", "0.004", "--saved-balls", "0", "--carry-over", "0", "--days", "1"},
         {0, 0, 0, 500, 500, -500}},
    };
    return runs;
}

}  // namespace pachisim::testsupport
