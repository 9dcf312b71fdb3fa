// `pachisim measured`: a spin rate counted at the machine (S spins for Y
// yen) against the break-even, given or found by a spin-rate sweep of the
// other conditions played on all cores; text, CSV or JSON, and optionally
// the posterior density.

#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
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
    std::string precisionText;
};

int executeMeasured(const MeasuredOptions& options, const CLI::App& command, const Io& io) {
    if (command.count("--spin-rate") > 0) throw UsageError("error.measured.spinRate", {});
    analysis::MeasuredRequest request = options.request;
    // With a precision target and no --runs, the runs go up to the limits.
    if (request.precision > 0 && command.count("--runs") == 0)
        request.runs = mostRunsThatFit(1, analysis::maxSweepRuns, [&](std::int64_t n) {
            analysis::MeasuredRequest r = request;
            r.runs = n;
            return analysis::planMeasured(r).ok();
        });
    const auto plan = analysis::planMeasured(request);
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);

    ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto measured = [&] {
        const std::uint64_t runs =
            plan->sweep ? plan->sweep->gridParameters.size() * static_cast<std::uint64_t>(plan->sweep->runs) : 0;
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, runs, io.language, io.errIsTerminal && runs > 0, io.plainTerminal);
        return analysis::runMeasured(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!measured) return reportError(measured.error(), io.err);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::measuredPlotSvg(*measured, io.language), io.language);
    if (options.format == "csv") {
        if (options.seed.empty() && measured->sweep)
            io.err << render::message(io.language, "note.measuredSeeds",
                                      {std::to_string(seed), std::to_string(analysis::lastSeed(*measured->sweep))})
                   << '\n';
        io.out << render::measuredCsv(*measured);
    } else {
        io.out << onMachine(options.format == "json" ? render::measuredJson(*measured)
                                                     : render::measuredText(*measured, io.language),
                            options.format, plan->parameters, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addMeasuredCommand(CLI::App& app) {
    auto options = std::make_shared<MeasuredOptions>();
    CLI::App* command = app.add_subcommand("measured", "help.measured");
    command->footer("help.measured.footer");
    analysis::MeasuredRequest& request = options->request;
    command->add_option("--spins", request.spins, "help.measured.spins")->type_name("S")->required();
    command->add_option("--yen", request.yen, "help.measured.yen")->type_name("Y")->required();
    command->add_option("--break-even", request.breakEven, "help.measured.breakEven")->type_name("RATE");
    addParameterOptions(*command, request.texts);
    addWholeNumberOption(*command, "runs", request.runs, 1, analysis::maxSweepRuns, "help.measured.runs", "100");
    addSeedOption(*command, options->seed, "help.measured.seed");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "help.measured.plot");
    addPrecisionOption(*command, options->precisionText, request.precision, "help.measured.precision");
    return Command{command,
                   [options, command](const Io& io) { return executeMeasured(*options, *command, io); }};
}

}  // namespace pachisim::cli
