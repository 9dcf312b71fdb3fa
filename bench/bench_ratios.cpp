// The benchmark programs' main: Google Benchmark's own, with a console
// reporter that also keeps every result and, at the end, prints each
// registered ratio from the medians of this one process beside its goal.
#include "bench_ratios.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "pachisim/simulation.hpp"

namespace pachisim::bench {

RunParameters defaultRun(double playHours) {
    RunParameters p = parseRunParameters(defaultParameterTexts());
    p.playHours = playHours;
    return p;
}

const RunParameters& largestRun() {
    static const RunParameters p = defaultRun(20);
    return p;
}

std::int64_t largestRunSpins() {
    static const std::int64_t spins = [] {
        RandomSource source;
        source.seed(5489);
        double total = 0;
        simulateRun(largestRun(), source, [&](const DayReport& d) { total += d.spins; });
        return static_cast<std::int64_t>(total);
    }();
    return spins;
}

void setPerSpin(benchmark::State& state, double count) {
    state.counters["per_spin"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

namespace {

std::vector<Ratio>& ratios() {
    static std::vector<Ratio> all;
    return all;
}

// Each benchmark's measurements: seconds per spin and per iteration.
struct Samples {
    std::vector<double> perSpin;
    std::vector<double> cpuPerIteration;
    std::vector<double> wallPerIteration;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keeps what `Base` (the reporter of --benchmark_format) reports and adds
// the ratios after it: on standard output after a console report, on
// standard error after JSON, which stays a document of its own.
template <class Base>
class RatioReporter : public Base {
public:
    using Run = benchmark::BenchmarkReporter::Run;
    explicit RatioReporter(std::FILE* ratiosTo) : out_(ratiosTo) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // The median aggregate when only aggregates are reported, else
            // every repetition (whose median is taken at the end).
            const bool isMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !isMedian) continue;
            Samples& s = isMedian ? medians_[run.run_name.str()] : samples_[run.run_name.str()];
            const auto perSpin = run.counters.find("per_spin");
            if (perSpin != run.counters.end()) s.perSpin.push_back(perSpin->second.value);
            const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
            s.cpuPerIteration.push_back(run.GetAdjustedCPUTime() / unit);
            s.wallPerIteration.push_back(run.GetAdjustedRealTime() / unit);
        }
        Base::ReportRuns(runs);
    }

    void Finalize() override {
        Base::Finalize();
        if (ratios().empty()) return;
        std::fprintf(out_, "\n%-58s %8s %8s\n", "ratio (medians of this run)", "ratio", "goal");
        for (const Ratio& r : ratios()) {
            const Samples* top = find(r.numerator);
            const Samples* bottom = find(r.denominator);
            if (top == nullptr || bottom == nullptr) continue;
            const bool perSpin = !top->perSpin.empty() && !bottom->perSpin.empty();
            const auto& pick = [&](const Samples& s) -> const std::vector<double>& {
                return perSpin ? s.perSpin : r.wallTime ? s.wallPerIteration : s.cpuPerIteration;
            };
            const double a = median(pick(*top));
            const double b = median(pick(*bottom));
            if (!(b > 0)) continue;
            const double ratio = a / b;
            if (r.goal > 0) {
                std::fprintf(out_, "%-58s %8.3f %8s %s\n", r.what.c_str(), ratio, ("<= " + format(r.goal)).c_str(),
                            ratio <= r.goal ? "met" : "missed");
            } else {
                std::fprintf(out_, "%-58s %8.3f %8s\n", r.what.c_str(), ratio, "-");
            }
        }
        std::fflush(out_);
    }

private:
    static std::string format(double goal) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", goal);
        return text;
    }

    const Samples* find(const std::string& name) const {
        if (const auto m = medians_.find(name); m != medians_.end()) return &m->second;
        if (const auto s = samples_.find(name); s != samples_.end()) return &s->second;
        return nullptr;
    }

    std::FILE* out_;
    std::map<std::string, Samples> samples_;
    std::map<std::string, Samples> medians_;
};

// The value of --benchmark_format=, console when it is not given.
std::string formatOption(int argc, char** argv) {
    const std::string prefix = "--benchmark_format=";
    std::string format = "console";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind(prefix, 0) == 0) format = arg.substr(prefix.size());
    }
    return format;
}

}  // namespace

bool addRatio(const Ratio& ratio) {
    ratios().push_back(ratio);
    return true;
}

}  // namespace pachisim::bench

int main(int argc, char** argv) {
    using namespace pachisim::bench;
    const std::string format = formatOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (format == "json") {
        RatioReporter<benchmark::JSONReporter> reporter(stderr);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else if (format != "console") {
        benchmark::RunSpecifiedBenchmarks();  // CSV, which Google Benchmark is phasing out: no ratios
    } else {
        RatioReporter<benchmark::ConsoleReporter> reporter(stdout);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    return 0;
}
