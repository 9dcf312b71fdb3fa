// Money sweeps and comparisons as the command line plays them (the analysis
// library on one thread): 30 grid values of one money condition against
// 1 value of it, for the same seeds, and a comparison with a money change
// against plain runs of one side. Each seed is played once and its money
// replayed, so the goal is 30 values at most twice the cost of 1.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_ratios.hpp"
#include "pachisim/analysis/compare.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::bench {
namespace {

constexpr std::int64_t kSeeds = 40;
constexpr std::uint32_t kSeed = 5489;

analysis::SweepPlan sweepPlan(const std::string& vary) {
    auto grid = analysis::parseVary(vary);
    if (!grid.ok()) return {};
    auto plan = analysis::planSweep(defaultParameterTexts(), *std::move(grid), kSeeds);
    return plan.ok() ? *std::move(plan) : analysis::SweepPlan{};
}

void MoneySweep(benchmark::State& state, const std::string& vary) {
    const analysis::SweepPlan plan = sweepPlan(vary);
    if (plan.gridParameters.empty()) return state.SkipWithError(("bad sweep " + vary).c_str());
    analysis::SerialExecutor serial;
    for (auto _ : state) {
        auto result = analysis::runSweep(plan, kSeed, serial);
        benchmark::DoNotOptimize(result);
    }
    state.counters["values"] = static_cast<double>(plan.gridParameters.size());
}

struct MoneyGrid {
    const char* name;
    const char* thirty;  // 30 values
    const char* one;     // the first of them alone
};

const MoneyGrid kGrids[] = {
    {"ExchangeRate", "exchange-rate=1.1:4.0:0.1", "exchange-rate=1.1:1.1:0.1"},
    {"SavedBalls", "saved-balls=0:2900:100", "saved-balls=0:0:100"},
    {"BallsPerRound", "balls-per-round=60:89:1", "balls-per-round=60:60:1"},
    {"DecimalBallsPerRound", "balls-per-round=56.3:59.2:0.1", "balls-per-round=56.3:56.3:0.1"},
    {"SpinRate", "spin-rate=16:45:1", "spin-rate=16:16:1"},
    {"DecimalSpinRate", "spin-rate=16.1:19.0:0.1", "spin-rate=16.1:16.1:0.1"},
    {"SupportDelta", "support-delta=-1.5:1.4:0.1", "support-delta=-1.5:-1.5:0.1"},
};

const bool kSweeps = [] {
    for (const MoneyGrid& g : kGrids) {
        const std::string thirty = std::string("MoneySweep30_") + g.name;
        const std::string one = std::string("MoneySweep1_") + g.name;
        benchmark::RegisterBenchmark(thirty.c_str(), MoneySweep, std::string(g.thirty))->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(one.c_str(), MoneySweep, std::string(g.one))->Unit(benchmark::kMillisecond);
        addRatio({std::string("money sweep, 30 values / 1: ") + g.name, thirty, one, 2.0});
    }
    return true;
}();

// A comparison with a money change (spin rate 21, whose cost rounds).
void CompareMoney_SpinRate21(benchmark::State& state) {
    auto plan = analysis::planCompare(defaultParameterTexts(), {"spin-rate=21"}, kSeeds);
    if (!plan.ok()) return state.SkipWithError("bad comparison");
    analysis::SerialExecutor serial;
    for (auto _ : state) {
        auto result = analysis::runCompare(*plan, kSeed, serial);
        benchmark::DoNotOptimize(result);
    }
}

// Side A's runs played plainly, each collecting its day gains as a
// comparison's statistics need them.
void CompareMoney_PlainRunsOfOneSide(benchmark::State& state) {
    const RunParameters p = parseRunParameters(defaultParameterTexts());
    std::vector<double> gains;
    for (auto _ : state) {
        for (std::int64_t run = 0; run < kSeeds; ++run) {
            RandomSource source;
            source.seed(static_cast<std::uint32_t>(kSeed + run));
            gains.clear();
            const RunTally tally = simulateRun(p, source, [&](const DayReport& d) { gains.push_back(d.outcome.dayNetGain); });
            benchmark::DoNotOptimize(tally);
            benchmark::DoNotOptimize(gains.data());
        }
    }
}

BENCHMARK(CompareMoney_SpinRate21)->Unit(benchmark::kMillisecond);
BENCHMARK(CompareMoney_PlainRunsOfOneSide)->Unit(benchmark::kMillisecond);

const bool kCompareRatio = addRatio(
    {"compare --vs=spin-rate=21 / one side's plain runs", "CompareMoney_SpinRate21", "CompareMoney_PlainRunsOfOneSide", 1.3});

}  // namespace
}  // namespace pachisim::bench
