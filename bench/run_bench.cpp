// Spin throughput of the reference and the fast run, side by side: the
// largest run the rules allow (also at each SIMD level and at a spin rate
// whose cost rounds), a typical default run, the latency floor of a per-spin
// loop (one dependent subtraction and the minimum per spin), and block
// generation at each level. Every run is seeded the same way.
#include <benchmark/benchmark.h>

#include "bench_ratios.hpp"
#include "pachisim/builtin_machines.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim {
namespace {

constexpr std::uint32_t kSeed = 5489;

// The defaults with `playHours` hours a day for 1000 days.
RunParameters defaultRun(double playHours) {
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = playHours;
    return p;
}

const RunParameters kLargest = defaultRun(20);  // about five million spins
const RunParameters kTypical = defaultRun(12);

// The largest run at a spin rate whose cost has a full mantissa, so that the
// balance's subtractions round.
RunParameters awkwardRun() {
    RunParameters p = kLargest;
    p.spinRate = 17.3;
    return p;
}
const RunParameters kAwkward = awkwardRun();

// Spins that a run of `p` plays from the benchmark seed.
double spinsOf(const RunParameters& p) {
    RandomSource source;
    source.seed(kSeed);
    double spins = 0;
    simulateRun(p, source, [&](const DayReport& d) { spins += d.spins; });
    return spins;
}

void setSpins(benchmark::State& state, double spins) {
    state.counters["spins"] = spins;
    state.counters["per_spin"] = benchmark::Counter(
        spins, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Play>
void runBench(benchmark::State& state, const RunParameters& p, Play play) {
    RandomSource source;
    for (auto _ : state) {
        source.seed(kSeed);
        RunTally tally = play(p, source);
        benchmark::DoNotOptimize(tally);
    }
    setSpins(state, spinsOf(p));
}

RunTally reference(const RunParameters& p, RandomSource& s) { return referencePlayRun(p, s); }
RunTally fast(const RunParameters& p, RandomSource& s) { return simulateRun(p, s); }

template <SimdLevel level>
RunTally fastAt(const RunParameters& p, RandomSource& s) { return simulateRun(p, s, {}, level); }

void LargestRun_Reference(benchmark::State& state) { runBench(state, kLargest, reference); }
void LargestRun_Fast(benchmark::State& state) { runBench(state, kLargest, fast); }

// The same number of spins as the largest run, each one dependent
// subtraction of the Normal cost with the lowest balance kept.
void LargestRun_Floor(benchmark::State& state) {
    const auto spins = static_cast<std::int64_t>(spinsOf(kLargest));
    double cost = ballsPer1000Yen / kLargest.spinRate;
    benchmark::DoNotOptimize(cost);
    for (auto _ : state) {
        double balance = 0;
        double lowest = 0;
        for (std::int64_t i = 0; i < spins; ++i) {
            balance -= cost;
            if (balance < lowest) lowest = balance;
        }
        benchmark::DoNotOptimize(balance);
        benchmark::DoNotOptimize(lowest);
    }
    setSpins(state, static_cast<double>(spins));
}

void LargestRun_FastScalar(benchmark::State& state) { runBench(state, kLargest, fastAt<SimdLevel::Scalar>); }
void LargestRun_FastAvx2(benchmark::State& state) {
    if (!simdLevelSupported(SimdLevel::Avx2)) return state.SkipWithError("no AVX2");
    runBench(state, kLargest, fastAt<SimdLevel::Avx2>);
}
void LargestRun_FastAvx512(benchmark::State& state) {
    if (!simdLevelSupported(SimdLevel::Avx512)) return state.SkipWithError("no AVX-512");
    runBench(state, kLargest, fastAt<SimdLevel::Avx512>);
}

void AwkwardCost_Reference(benchmark::State& state) { runBench(state, kAwkward, reference); }
void AwkwardCost_Fast(benchmark::State& state) { runBench(state, kAwkward, fast); }

void TypicalRun_Reference(benchmark::State& state) { runBench(state, kTypical, reference); }
void TypicalRun_Fast(benchmark::State& state) { runBench(state, kTypical, fast); }

// One whole block: the twist, the tempering and the hit masks of its 624 outputs.
void BlockGeneration(benchmark::State& state) {
    const auto level = static_cast<SimdLevel>(state.range(0));
    if (!simdLevelSupported(level)) return state.SkipWithError("level not supported here");
    RandomSource source;
    source.seed(kSeed);
    GeneratorWords words;
    words.load(source.words);
    BlockOutputs block;
    for (auto _ : state) {
        generateBlock(words, block, machineHitBounds, level);
        benchmark::DoNotOptimize(block);
    }
    bench::setPerSpin(state, RandomSource::kStateSize);
}

// The largest run on built-in machine `range(0)` (0 is ミラクシオ), at its
// balls per round; the cost per spin is what the goal compares.
void LargestRun_Machine(benchmark::State& state) {
    const BuiltinMachine& builtin = builtinMachines()[static_cast<std::size_t>(state.range(0))];
    static std::vector<std::shared_ptr<const Machine>> machines;
    machines.push_back(compileMachine(builtin.description(), std::string(builtin.id)));
    RunParameters p = kLargest;
    p.machine = machines.back().get();
    p.ballsPerRound = builtin.description().ballsPerRound;
    state.SetLabel(std::string(builtin.id));
    runBench(state, p, fast);
}

BENCHMARK(LargestRun_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_Machine)->DenseRange(0, static_cast<int>(builtinMachines().size()) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_FastScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_FastAvx2)->Unit(benchmark::kMillisecond);
BENCHMARK(LargestRun_FastAvx512)->Unit(benchmark::kMillisecond);
BENCHMARK(AwkwardCost_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(AwkwardCost_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(TypicalRun_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(TypicalRun_Fast)->Unit(benchmark::kMillisecond);
BENCHMARK(BlockGeneration)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

const bool kRatios[] = {
    bench::addRatio({"largest run per spin / generation floor per output", "LargestRun_Fast", "GenerationFloor", 1.8}),
    bench::addRatio({"AVX2 block generation / generation floor, per output", "BlockGeneration/1", "GenerationFloor", 0}),
    bench::addRatio({"reference / fast, largest run", "LargestRun_Reference", "LargestRun_Fast", 0}),
    // Each built-in machine's largest run per spin against ミラクシオ's.
    bench::addRatio({"ミドル確変ループ / ミラクシオ per spin", "LargestRun_Machine/1", "LargestRun_Machine/0", 1.3}),
    bench::addRatio({"ライトミドルST / ミラクシオ per spin", "LargestRun_Machine/2", "LargestRun_Machine/0", 1.3}),
    bench::addRatio({"甘デジ / ミラクシオ per spin", "LargestRun_Machine/3", "LargestRun_Machine/0", 1.3}),
    bench::addRatio({"遊タイム付きミドル / ミラクシオ per spin", "LargestRun_Machine/4", "LargestRun_Machine/0", 1.3}),
};

}  // namespace
}  // namespace pachisim
