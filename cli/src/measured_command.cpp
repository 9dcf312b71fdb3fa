// `pachisim measured`: a spin rate counted at the machine (S spins for Y
// yen) against the break-even, given or found by a spin-rate sweep of the
// other conditions played on all cores; text, CSV or JSON, and optionally
// the posterior density.

#include <memory>
#include <ostream>

#include "commands.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/measured.hpp"
#include "pachisim/render/measured.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct MeasuredOptions {
    analysis::MeasuredRequest request;
    std::string seed;
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
};

int executeMeasured(const MeasuredOptions& options, const CLI::App& command, const Io& io) {
    if (command.count("--spin-rate") > 0)
        throw UsageError("--spin-rate cannot be given to measured: the spin rate is what --spins and --yen measure");
    const auto plan = analysis::planMeasured(options.request);
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot);

    OpenMpExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto measured = [&] {
        const std::uint64_t runs =
            plan->sweep ? plan->sweep->gridParameters.size() * static_cast<std::uint64_t>(plan->sweep->runs) : 0;
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, runs, "runs", io.errIsTerminal && runs > 0);
        return analysis::runMeasured(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!measured) return reportError(measured.error(), io.err);

    if (!options.plot.empty()) writeFileAtomically(options.plot, render::measuredPlotSvg(*measured, io.language));
    if (options.format == "csv") {
        if (options.seed.empty() && measured->sweep)
            io.err << "pachisim measured: seeds " << seed << " to " << analysis::lastSeed(*measured->sweep)
                   << " at every spin rate of the break-even sweep (repeat with --seed=" << seed << ")\n";
        io.out << render::measuredCsv(*measured);
    } else {
        io.out << (options.format == "json" ? render::measuredJson(*measured)
                                            : render::measuredText(*measured, io.language));
    }
    return kExitOk;
}

}  // namespace

Command addMeasuredCommand(CLI::App& app) {
    auto options = std::make_shared<MeasuredOptions>();
    CLI::App* command = app.add_subcommand(
        "measured", "Judge a spin rate counted at the machine: its uncertainty and the chance that it beats the break-even");
    analysis::MeasuredRequest& request = options->request;
    command->add_option("--spins", request.spins, "spins counted, a whole number, 0 or more")
        ->type_name("S")
        ->required();
    command->add_option("--yen", request.yen, "yen of balls those spins took, a whole number and a multiple of 4")
        ->type_name("Y")
        ->required();
    command
        ->add_option("--break-even", request.breakEven,
                     "the break-even spin rate (ボーダー), a plain decimal; default: found by a sweep of spin rates 16 "
                     "to 40 of the other conditions")
        ->type_name("RATE");
    addParameterOptions(*command, request.texts);
    addWholeNumberOption(*command, "runs", request.runs, 1, analysis::maxSweepRuns,
                         "runs at each spin rate of the break-even sweep", "100");
    addSeedOption(*command, options->seed, "seed of the sweep's first run; run k at every spin rate uses seed + k");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "also draw the posterior density of the spin rate with the break-even");
    command->footer(
        "The model: Y yen buy n = Y / 4 balls; each ball starts a spin independently with probability q, and the\n"
        "spin rate is 250 q spins per 1000 yen. With the Jeffreys prior the posterior of q is\n"
        "Beta(S + 1/2, n - S + 1/2). Real counts vary more than this (nails, strokes), so its intervals are a lower\n"
        "bound on the uncertainty. The expected net gain averages the sweep's mean curve (drawn straight between\n"
        "the swept rates and along its end segments beyond them) over the posterior. More counting: the least\n"
        "multiple of 4 yen that, with the spins growing at the measured ratio, makes the chance of beating the\n"
        "break-even at least 95 % (or at most 5 %), searched up to 100000000 yen. --spin-rate is not taken.");
    return Command{command,
                   [options, command](const Io& io) { return executeMeasured(*options, *command, io); }};
}

}  // namespace pachisim::cli
