// Wall time of the player analyses on the command line's executor, side by
// side: risk with its defaults (1000 runs of 1000 days) on 1 thread and on
// all cores, its statistics of every day alone, compare with its defaults
// (200 runs of 1000 days on each side, B replayed from A's records or both
// played in full) and measured's break-even sweep (25 spin rates x 100
// runs). Every run is seeded the same way.
#include <benchmark/benchmark.h>

#include "pachisim/analysis/compare.hpp"
#include "pachisim/analysis/measured.hpp"
#include "pachisim/analysis/risk.hpp"
#include "parallel.hpp"

namespace pachisim {
namespace {

constexpr std::uint32_t kSeed = 5489;

// Threads of an argument: 0 is all cores.
int threadsOf(const benchmark::State& state) {
    return state.range(0) > 0 ? static_cast<int>(state.range(0)) : cli::availableThreads();
}

void RiskDefaults(benchmark::State& state) {
    const auto plan = analysis::planRisk(defaultParameterTexts(), 1000, {50000, 100000, 200000, 300000}).value();
    cli::ParallelExecutor executor(threadsOf(state));
    for (auto _ : state) {
        auto risk = analysis::runRisk(plan, kSeed, executor);
        benchmark::DoNotOptimize(risk);
    }
    state.counters["threads"] = threadsOf(state);
    state.counters["runs_per_s"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate);
}

// The statistics of 1000 days over 1000 runs, without playing them.
void RiskStatistics(benchmark::State& state) {
    const auto plan = analysis::planRisk(defaultParameterTexts(), 1000, {50000, 100000, 200000, 300000}).value();
    cli::ParallelExecutor executor(threadsOf(state));
    std::vector<analysis::RunMoney> runs(1000);
    analysis::SerialExecutor serial;
    // Money of runs shaped like real ones, cheap to make: a drift and a wobble per run.
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t t = 0; t < 1000; ++t) {
            analysis::DayCash cash;
            cash.cash = static_cast<double>((r * 7919 + t * 104729) % 50000);
            const double gain = static_cast<double>((r * 15485863 + t * 32452843) % 120000) - 50000;
            cash.back = cash.cash + gain;
            runs[r].addDay(cash, gain);
        }
    }
    for (auto _ : state) {
        auto risk = analysis::summarizeRisk(plan, kSeed, runs, executor);
        benchmark::DoNotOptimize(risk);
    }
    state.counters["threads"] = threadsOf(state);
}

// Two money conditions changed: B replayed from A's records (what compare
// does), or both sides played in full.
void CompareDefaults(benchmark::State& state, bool replay) {
    const auto plan = analysis::planCompare(defaultParameterTexts(), {"exchange-rate=3.57", "spin-rate=18"}, 200).value();
    cli::ParallelExecutor executor(threadsOf(state));
    const analysis::PairPlayer player = replay ? analysis::replayPair : analysis::playPair;
    for (auto _ : state) {
        auto compare = analysis::runCompare(plan, kSeed, executor, {}, player);
        benchmark::DoNotOptimize(compare);
    }
    state.counters["threads"] = threadsOf(state);
}
void CompareDefaults_Replayed(benchmark::State& state) { CompareDefaults(state, true); }
void CompareDefaults_Played(benchmark::State& state) { CompareDefaults(state, false); }

void MeasuredSweep(benchmark::State& state) {
    analysis::MeasuredRequest request;
    request.texts = defaultParameterTexts();
    request.spins = "210";
    request.yen = "10000";
    const auto plan = analysis::planMeasured(request).value();
    cli::ParallelExecutor executor(threadsOf(state));
    for (auto _ : state) {
        auto measured = analysis::runMeasured(plan, kSeed, executor);
        benchmark::DoNotOptimize(measured);
    }
    state.counters["threads"] = threadsOf(state);
}

// The posterior figures and the search for more counting alone.
void MeasuredPosterior(benchmark::State& state) {
    analysis::MeasuredRequest request;
    request.texts = defaultParameterTexts();
    request.spins = "180";
    request.yen = "10000";
    request.breakEven = "17.74";
    const auto plan = analysis::planMeasured(request).value();
    for (auto _ : state) {
        auto measured = analysis::measuredPosterior(plan, plan.breakEven);
        benchmark::DoNotOptimize(measured);
    }
}

BENCHMARK(RiskDefaults)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(RiskStatistics)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(CompareDefaults_Replayed)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(CompareDefaults_Played)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(MeasuredSweep)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(MeasuredPosterior)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pachisim
