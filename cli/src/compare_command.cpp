// `pachisim compare`: condition A (the condition options) against B (A
// with each --vs change), both played from the same seeds on all cores;
// the difference of their average daily net gains with its standard error
// and which side is better; text, CSV or JSON, and optionally a histogram.

#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/compare.hpp"
#include "pachisim/render/compare.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct CompareOptions {
    CLI::App* command = nullptr;
    ParameterTexts texts;
    std::vector<std::string> vs;
    std::int64_t runs = 200;
    std::string seed;
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
    std::string precisionText;
    double precision = 0;  // yen a day

    bool ballsGiven() const { return command->count("--balls-per-round") > 0; }
};

int executeCompare(const CompareOptions& options, const CLI::App& command, const Io& io) {
    // A change's value is read by its condition's rule, as if it were typed
    // into that option, and warned about as that option's text is.
    for (const std::string& text : options.vs)
        if (const auto change = analysis::parseChange(text))
            io.err << partlyReadWarning("--vs=" + change->name, change->field, change->text, io.language);
    // --vs=machine=NAME makes B play another machine; the other changes go to the plan.
    std::vector<std::string> changes;
    const Machine* bMachine = nullptr;
    bool ballsChanged = false;
    for (const std::string& change : options.vs) {
        if (change.rfind("machine=", 0) == 0) {
            if (bMachine != nullptr) throw UsageError("error.compare.twice", {"machine"});
            bMachine = &resolveMachine(change.substr(8));
            continue;
        }
        ballsChanged = ballsChanged || change.rfind("balls-per-round=", 0) == 0;
        changes.push_back(change);
    }
    // B's machine brings its balls per round unless a condition sets them.
    std::optional<double> bBalls;
    if (bMachine != nullptr && !ballsChanged && !options.ballsGiven()) bBalls = bMachine->description.ballsPerRound;
    // With a precision target and no --runs, the runs go up to the limits.
    const std::int64_t runs =
        options.precision > 0 && command.count("--runs") == 0
            ? mostRunsThatFit(2, analysis::maxCompareRuns,
                              [&](std::int64_t n) {
                                  return analysis::planCompare(options.texts, changes, n, bMachine, bBalls).ok();
                              })
            : options.runs;
    const auto plan = analysis::planCompare(options.texts, changes, runs, bMachine, bBalls);
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);

    ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto compare = [&] {
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, static_cast<std::uint64_t>(plan->runs), io.language, io.errIsTerminal, io.plainTerminal);
        return analysis::runCompare(*plan, seed, executor, {[&] { progress.advance(); }, nullptr}, {},
                                    options.precision);
    }();
    if (!compare) return reportError(compare.error(), io.err);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::comparePlotSvg(*compare, io.language), io.language);
    if (options.format == "csv") {
        if (options.seed.empty())
            io.err << render::message(io.language, "note.compareSeeds",
                                      {std::to_string(seed), std::to_string(analysis::lastSeed(*compare))})
                   << '\n';
        io.out << render::compareCsv(*compare);
    } else {
        io.out << onMachines(options.format == "json" ? render::compareJson(*compare)
                                                      : render::compareText(*compare, io.language),
                             options.format, plan->a, plan->b, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addCompareCommand(CLI::App& app) {
    auto options = std::make_shared<CompareOptions>();
    CLI::App* command = app.add_subcommand("compare", "help.compare");
    options->command = command;
    command->footer("help.compare.footer");
    addParameterOptions(*command, options->texts);
    command->add_option("--vs", options->vs, "help.compare.vs")
        ->type_name("NAME=VALUE")
        ->required()
        ->allow_extra_args(false);
    addWholeNumberOption(*command, "runs", options->runs, 2, analysis::maxCompareRuns, "help.compare.runs", "200");
    addSeedOption(*command, options->seed, "help.compare.seed");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "help.compare.plot");
    addPrecisionOption(*command, options->precisionText, options->precision, "help.compare.precision");
    return Command{command, [options, command](const Io& io) { return executeCompare(*options, *command, io); }};
}

}  // namespace pachisim::cli
