// Whole programs, started and waited for, interleaved with each other in
// one process: start-up (a tiny run of pachisim against /bin/true) and the
// whole largest pachisim run against the plain C program that plays the
// same run a spin at a time (plain_run.c, -O2). The plain program's six
// figures are checked against the engine's first.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_ratios.hpp"
#include "pachisim/simulation.hpp"

extern char** environ;

namespace pachisim::bench {
namespace {

// Runs `argv` with its standard output on /dev/null (or read into `output`
// when given) and its standard error on /dev/null; true when it ended with
// exit code `exitCode`.
bool runProgram(const std::vector<std::string>& argv, std::string* output = nullptr, int exitCode = 0) {
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output != nullptr) {
        close(pipeFds[1]);
        std::array<char, 4096> buffer{};
        ssize_t n = 0;
        while (spawned == 0 && (n = read(pipeFds[0], buffer.data(), buffer.size())) > 0) {
            output->append(buffer.data(), static_cast<std::size_t>(n));
        }
        close(pipeFds[0]);
    }
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == exitCode;
}

void timeProgram(benchmark::State& state, const std::vector<std::string>& argv, int exitCode = 0) {
    if (!runProgram(argv, nullptr, exitCode)) return state.SkipWithError(("cannot run " + argv[0]).c_str());
    for (auto _ : state) {
        if (!runProgram(argv, nullptr, exitCode)) return state.SkipWithError(("failed: " + argv[0]).c_str());
    }
}

const std::vector<std::string> kTinyRun = {PACHISIM_PROGRAM, "run", "--days=1", "--play-hours=0.01", "--seed=1"};
const std::vector<std::string> kLargestRun = {PACHISIM_PROGRAM, "run", "--play-hours=20", "--seed=5489"};

void StartUp_True(benchmark::State& state) { timeProgram(state, {"/bin/true"}); }
void StartUp_TinyRun(benchmark::State& state) { timeProgram(state, kTinyRun); }
// A usage error (exit code 2): the first exception, and the commands all built.
void StartUp_UsageError(benchmark::State& state) { timeProgram(state, {PACHISIM_PROGRAM, "run", "--no-such-option"}, 2); }

void WholeLargestRun_Program(benchmark::State& state) { timeProgram(state, kLargestRun); }

void WholeLargestRun_PlainC(benchmark::State& state) {
    std::string printed;
    if (!runProgram({PACHISIM_PLAIN_RUN, "5489"}, &printed)) return state.SkipWithError("cannot run plain_run");
    RandomSource source;
    source.seed(5489);
    const RunResults r = runSimulation(largestRun(), source);
    char expected[128];
    std::snprintf(expected, sizeof expected, "%d %d %d %d %d %d\n", r.longestChain, r.averagePayout, r.bestWin,
                  r.averageInvestment, r.maxInvestment, r.averageNetGain);
    if (printed != expected) return state.SkipWithError("plain_run's figures differ from the engine's");
    timeProgram(state, {PACHISIM_PLAIN_RUN, "5489"});
}

BENCHMARK(StartUp_True)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(StartUp_TinyRun)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(StartUp_UsageError)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(WholeLargestRun_Program)->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(WholeLargestRun_PlainC)->Unit(benchmark::kMillisecond)->MinTime(0.3);

const bool kRatios[] = {
    addRatio({"start-up: tiny pachisim run / /bin/true", "StartUp_TinyRun/min_time:0.300", "StartUp_True/min_time:0.300", 1.8, true}),
    addRatio({"start-up: usage error / tiny pachisim run", "StartUp_UsageError/min_time:0.300",
              "StartUp_TinyRun/min_time:0.300", 0, true}),
    addRatio({"whole largest pachisim run / plain C run (-O2)", "WholeLargestRun_Program/min_time:0.300",
              "WholeLargestRun_PlainC/min_time:0.300", 0.125, true}),
};

}  // namespace
}  // namespace pachisim::bench
