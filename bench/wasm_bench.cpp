// The largest run the rules allow (the defaults with 20 hours a day, 1000
// days, seed 5489) on the fast path, timed in a plain loop, for WebAssembly
// under node, where Google Benchmark is not at hand. Prints one line per
// round; scripts/bench-web runs it beside the native benchmark program.
// Then the replay of 30 spin rates (16 to 45) from the record of a default
// run, at the scalar level and at the module's best, interleaved, and the
// ratio of the two.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pachisim/replay.hpp"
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

    // The replay of a money sweep with costs that round.
    const RunParameters defaults = parseRunParameters(defaultParameterTexts());
    std::vector<RunParameters> variants;
    for (int rate = 16; rate <= 45; ++rate) {
        variants.push_back(defaults);
        variants.back().spinRate = rate;
    }
    RunRecord record;
    source.seed(5489);
    recordRun(defaults, source, record);
    std::vector<RunTally> tallies(variants.size());
    const SimdLevel levels[] = {SimdLevel::Scalar, bestSimdLevel()};
    for (int round = 0; round < rounds; ++round) {
        std::vector<double> times[2];
        double sums[2] = {0, 0};
        for (int i = 0; i < runsPerRound; ++i) {
            for (int k = 0; k < 2; ++k) {
                const auto start = std::chrono::steady_clock::now();
                replayRun(record, variants, tallies, {}, levels[k]);
                const auto end = std::chrono::steady_clock::now();
                times[k].push_back(std::chrono::duration<double, std::milli>(end - start).count());
                for (const RunTally& t : tallies) sums[k] += t.sumNetGain;
            }
        }
        for (std::vector<double>& t : times) std::sort(t.begin(), t.end());
        const double scalar = times[0][times[0].size() / 2];
        const double best = times[1][times[1].size() / 2];
        std::printf("Replay30_SpinRate scalar / %s round %d: %.3f ms / %.3f ms = %.2f%s\n", level, round + 1, scalar, best,
                    scalar / best, sums[0] == sums[1] ? "" : " MISMATCH");
    }
    return 0;
}
