// Sweeps over one money condition, side by side: today's way (a fast run
// for every grid value and seed) against recording each seed once and
// replaying all grid values from the record; and the largest run against
// generating as many outputs as it draws. Every sweep is 30 grid values of
// the defaults (12 hours a day, 1000 days) times 20 seeds, and collects
// every day's net gain of every value, as a sweep's statistics need.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_ratios.hpp"
#include "pachisim/replay.hpp"

namespace pachisim {
namespace {

constexpr int kSeeds = 20;
constexpr int kValues = 30;

// What a sweep varies: one field over a decimal grid from + i * step.
struct Sweep {
    double RunParameters::*field;
    double from;
    double step;
    int decimals;
};

// The grid values as the sweep's grid reads them: the double nearest to
// each decimal.
std::vector<RunParameters> variantsOf(const Sweep& sweep) {
    const RunParameters base = parseRunParameters(defaultParameterTexts());
    const double scale = std::pow(10.0, sweep.decimals);
    std::vector<RunParameters> variants;
    for (int i = 0; i < kValues; ++i) {
        RunParameters v = base;
        v.*sweep.field = std::round((sweep.from + i * sweep.step) * scale) / scale;
        variants.push_back(v);
    }
    return variants;
}

const Sweep kExchangeRate{&RunParameters::exchangeRate, 1.1, 0.1, 1};     // 1.1 to 4.0
const Sweep kSavedBalls{&RunParameters::savedBalls, 0, 100, 0};          // 0 to 2900
const Sweep kBallsPerRound{&RunParameters::ballsPerRound, 56.3, 0.1, 1};  // 56.3 to 59.2
const Sweep kWholeBallsPerRound{&RunParameters::ballsPerRound, 60, 1, 0};  // 60 to 89
const Sweep kSpinRate{&RunParameters::spinRate, 16.1, 0.1, 1};           // 16.1 to 19.0
const Sweep kWholeSpinRate{&RunParameters::spinRate, 16, 1, 0};          // 16 to 45
const Sweep kSupportDelta{&RunParameters::supportBallDelta, -1.5, 0.1, 1};  // -1.5 to 1.4

void setRuns(benchmark::State& state) {
    state.counters["per_run"] = benchmark::Counter(
        kSeeds * kValues, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Today: every value of every seed played by the fast run.
void SweepToday(benchmark::State& state, const Sweep& sweep) {
    const std::vector<RunParameters> variants = variantsOf(sweep);
    std::vector<double> netGain(variants.size());
    RandomSource source;
    for (auto _ : state) {
        for (int seed = 0; seed < kSeeds; ++seed) {
            for (std::size_t i = 0; i < variants.size(); ++i) {
                source.seed(static_cast<std::uint32_t>(seed));
                const RunTally tally =
                    simulateRun(variants[i], source, [&](const DayReport& d) { netGain[i] += d.outcome.dayNetGain; });
                benchmark::DoNotOptimize(tally);
            }
        }
        benchmark::DoNotOptimize(netGain.data());
    }
    setRuns(state);
}

// The replay: each seed recorded once with the defaults, every value
// replayed from the record in one pass.
void SweepReplay(benchmark::State& state, const Sweep& sweep) {
    const std::vector<RunParameters> variants = variantsOf(sweep);
    const RunParameters recorded = parseRunParameters(defaultParameterTexts());
    std::vector<double> netGain(variants.size());
    std::vector<RunTally> tallies(variants.size());
    RunRecord record;
    RandomSource source;
    for (auto _ : state) {
        for (int seed = 0; seed < kSeeds; ++seed) {
            source.seed(static_cast<std::uint32_t>(seed));
            recordRun(recorded, source, record);
            replayRun(record, variants, tallies,
                      [&](std::size_t i, const DayReport& d) { netGain[i] += d.outcome.dayNetGain; });
            benchmark::DoNotOptimize(tallies.data());
        }
        benchmark::DoNotOptimize(netGain.data());
    }
    setRuns(state);
}

BENCHMARK_CAPTURE(SweepToday, ExchangeRate, kExchangeRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, ExchangeRate, kExchangeRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, SavedBalls, kSavedBalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, SavedBalls, kSavedBalls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, BallsPerRound, kBallsPerRound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, BallsPerRound, kBallsPerRound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, WholeBallsPerRound, kWholeBallsPerRound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, WholeBallsPerRound, kWholeBallsPerRound)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, SpinRate, kSpinRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, SpinRate, kSpinRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, WholeSpinRate, kWholeSpinRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, WholeSpinRate, kWholeSpinRate)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepToday, SupportDelta, kSupportDelta)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SweepReplay, SupportDelta, kSupportDelta)->Unit(benchmark::kMillisecond);

// The largest run the rules allow (20 hours, 1000 days).
RunParameters largestRun() {
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = 20;
    return p;
}

std::int64_t spinsOfLargestRun() {
    RandomSource source;
    source.seed(5489);
    std::int64_t spins = 0;
    simulateRun(largestRun(), source, [&](const DayReport& d) { spins += static_cast<std::int64_t>(d.spins); });
    return spins;
}

void setOutputs(benchmark::State& state, std::int64_t outputs) {
    bench::setPerSpin(state, static_cast<double>(outputs));
}

void LargestRun_Run(benchmark::State& state) {
    const RunParameters p = largestRun();
    RandomSource source;
    for (auto _ : state) {
        source.seed(5489);
        benchmark::DoNotOptimize(simulateRun(p, source));
    }
    setOutputs(state, spinsOfLargestRun());
}

void LargestRun_Record(benchmark::State& state) {
    const RunParameters p = largestRun();
    RandomSource source;
    RunRecord record;
    for (auto _ : state) {
        source.seed(5489);
        recordRun(p, source, record);
        benchmark::DoNotOptimize(record.events.data());
    }
    setOutputs(state, spinsOfLargestRun());
    state.counters["events"] = static_cast<double>(record.events.size());
}

// Whole blocks, as many outputs as the largest run draws.
void LargestRun_Generation(benchmark::State& state) {
    const std::int64_t outputs = spinsOfLargestRun();
    const std::int64_t blocks = (outputs + RandomSource::kStateSize - 1) / RandomSource::kStateSize;
    RandomSource source;
    BlockOutputs block;
    const SimdLevel level = bestSimdLevel();
    GeneratorWords words;
    for (auto _ : state) {
        source.seed(5489);
        words.load(source.words);
        for (std::int64_t b = 0; b < blocks; ++b) {
            generateBlock(words, block, machineHitBounds, level);
            benchmark::DoNotOptimize(block);
        }
    }
    setOutputs(state, outputs);
}

BENCHMARK(LargestRun_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_Record)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_Generation)->Unit(benchmark::kMillisecond);

const bool kRatios[] = {
    bench::addRatio({"generation of the largest run's outputs / floor", "LargestRun_Generation", "GenerationFloor", 0}),
    bench::addRatio({"recorder / fast run, largest run", "LargestRun_Record", "LargestRun_Run", 0}),
};

}  // namespace
}  // namespace pachisim
