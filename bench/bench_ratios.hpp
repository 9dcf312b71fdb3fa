// What the benchmark programs share: the largest run the rules allow, a
// per-spin counter, and ratios between two benchmarks of the same process,
// printed after the results beside the goal each one has.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "pachisim/parameters.hpp"

namespace pachisim::bench {

// The defaults with `playHours` hours a day for 1000 days.
RunParameters defaultRun(double playHours);
// The largest run the rules allow (20 hours, 1000 days) and the spins it
// plays from seed 5489.
const RunParameters& largestRun();
std::int64_t largestRunSpins();

// The "per_spin" counter: seconds per spin (or per output, or per run) for
// `count` of them in one iteration.
void setPerSpin(benchmark::State& state, double count);

// A ratio of two benchmarks' medians: the "per_spin" counter when both have
// it, else the CPU time per iteration (which a loaded machine's other work
// disturbs least), or the wall time for benchmarks that time other
// processes. A goal of 0 is shown as none.
struct Ratio {
    std::string what;
    std::string numerator;    // a benchmark's name as Google Benchmark prints it
    std::string denominator;
    double goal = 0;          // the ratio should be at most this
    bool wallTime = false;    // compare wall time (programs started and waited for)
};

// Registers a ratio at static initialisation; returns a dummy for that.
bool addRatio(const Ratio& ratio);

}  // namespace pachisim::bench
