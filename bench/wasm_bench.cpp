// The largest run the rules allow (the defaults with 20 hours a day, 1000
// days, seed 5489) on the fast path, timed in a plain loop, for WebAssembly
// under node, where Google Benchmark is not at hand. Prints one line per
// round; scripts/bench-web runs it beside the native benchmark program.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pachisim/simulation.hpp"

int main(int argc, char** argv) {
    using namespace pachisim;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const int runsPerRound = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = 20;

    RandomSource source;
    double spins = 0;
    source.seed(5489);
    const RunTally first = simulateRun(p, source, [&](const DayReport& d) { spins += d.spins; });

    const char* level = bestSimdLevel() == SimdLevel::Simd128 ? "simd128" : "scalar";
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> times;
        double check = 0;
        for (int i = 0; i < runsPerRound; ++i) {
            const auto start = std::chrono::steady_clock::now();
            source.seed(5489);
            const RunTally tally = simulateRun(p, source);
            const auto end = std::chrono::steady_clock::now();
            times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            check += tally.sumNetGain - first.sumNetGain;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        std::printf("LargestRun_Fast/%s round %d: median %.3f ms, min %.3f ms, %.2f ns per spin (%.0f spins)%s\n",
                    level, round + 1, median, times.front(), median * 1e6 / spins, spins,
                    check == 0 ? "" : " MISMATCH");
    }
    return 0;
}
