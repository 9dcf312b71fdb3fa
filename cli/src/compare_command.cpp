// `pachisim compare`: condition A (the condition options) against B (A
// with each --vs change), both played from the same seeds on all cores;
// the difference of their average daily net gains with its standard error
// and which side is better; text, CSV or JSON, and optionally a histogram.

#include <memory>
#include <ostream>

#include "commands.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/compare.hpp"
#include "pachisim/render/compare.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct CompareOptions {
    ParameterTexts texts;
    std::vector<std::string> vs;
    std::int64_t runs = 200;
    std::string seed;
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
};

int executeCompare(const CompareOptions& options, const Io& io) {
    const auto plan = analysis::planCompare(options.texts, options.vs, options.runs);
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot);

    OpenMpExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto compare = [&] {
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, static_cast<std::uint64_t>(plan->runs), "runs", io.errIsTerminal);
        return analysis::runCompare(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!compare) return reportError(compare.error(), io.err);

    if (!options.plot.empty()) writeFileAtomically(options.plot, render::comparePlotSvg(*compare, io.language));
    if (options.format == "csv") {
        if (options.seed.empty())
            io.err << "pachisim compare: seeds " << seed << " to " << analysis::lastSeed(*compare)
                   << " (repeat with --seed=" << seed << ")\n";
        io.out << render::compareCsv(*compare);
    } else {
        io.out << (options.format == "json" ? render::compareJson(*compare) : render::compareText(*compare, io.language));
    }
    return kExitOk;
}

}  // namespace

Command addCompareCommand(CLI::App& app) {
    auto options = std::make_shared<CompareOptions>();
    CLI::App* command = app.add_subcommand(
        "compare", "Compare conditions A and B on the same seeded runs: which is better, and by how much");
    addParameterOptions(*command, options->texts);
    command
        ->add_option("--vs", options->vs,
                     "a change that makes B from A: NAME=VALUE, NAME one of exchange-rate, spin-rate, balls-per-round, "
                     "support-delta, play-hours, saved-balls, carry-over; VALUE read as that option reads it; "
                     "repeat for more changes")
        ->type_name("NAME=VALUE")
        ->required()
        ->allow_extra_args(false);
    addWholeNumberOption(*command, "runs", options->runs, 2, analysis::maxCompareRuns, "runs on each side", "200");
    addSeedOption(*command, options->seed, "seed of the first run; run r of both sides uses seed + r");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "also draw how the runs' differences B - A spread");
    command->footer(
        "Per run r, a_r and b_r are the average daily net gains of A and B (the run's total over --days). The\n"
        "difference is the mean of b_r - a_r with its standard error (sample standard deviation over the square\n"
        "root of the runs); B is better when the whole +-2 standard error interval is above 0, A when it is below.");
    return Command{command, [options](const Io& io) { return executeCompare(*options, io); }};
}

}  // namespace pachisim::cli
