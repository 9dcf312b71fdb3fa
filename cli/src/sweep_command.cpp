// `pachisim sweep`: one condition stepped over a grid, N seeded runs at
// every value (the same seeds at each), played on all cores, with the
// break-even value; text, CSV or JSON, and optionally a plot.

#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/csv.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct SweepOptions {
    ParameterTexts texts;
    std::string vary;
    std::int64_t runs = 100;
    std::string seed;
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
    std::string precisionText;
    double precision = 0;  // spins per 1000 yen for the border, else yen a day
};

int executeSweep(const SweepOptions& options, const CLI::App& command, const Io& io) {
    std::ostream& err = io.err;
    auto vary = analysis::parseVary(options.vary);
    if (!vary) return reportError(vary.error(), err);
    const std::string option = "--" + vary->name;
    if (command.count(option) > 0) throw UsageError("error.varyTwice", {option, vary->name});
    if (vary->field == static_cast<int>(indexOf(Condition::ExchangeRate)) && command.count("--" + std::string(kBallsPer100Yen)) > 0)
        throw UsageError("error.varyTwice", {"--" + std::string(kBallsPer100Yen), vary->name});
    // With a precision target and no --runs, the runs go up to the limits.
    const std::int64_t runCount = options.precision > 0 && command.count("--runs") == 0
                                  ? mostRunsThatFit(1, analysis::maxSweepRuns,
                                                    [&](std::int64_t n) {
                                                        return analysis::planSweep(options.texts, *vary, n).ok();
                                                    })
                                  : options.runs;
    const auto plan = analysis::planSweep(options.texts, std::move(vary).value(), runCount);
    if (!plan) return reportError(plan.error(), err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);

    ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const std::size_t runs = plan->gridParameters.size() * static_cast<std::size_t>(plan->runs);
    const auto sweep = [&] {
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(err, runs, io.language, io.errIsTerminal, io.plainTerminal);
        return analysis::runSweep(*plan, seed, executor, {[&] { progress.advance(); }, nullptr}, options.precision);
    }();
    if (!sweep) return reportError(sweep.error(), err);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::sweepPlotSvg(*sweep, io.language), io.language);
    if (options.format == "csv") {
        if (options.seed.empty())
            err << render::message(io.language, "note.sweepSeeds",
                                   {std::to_string(seed), std::to_string(analysis::lastSeed(*sweep))})
                << '\n';
        io.out << render::sweepCsv(*sweep);
    } else {
        io.out << onMachine(options.format == "json" ? render::sweepJson(*sweep) : render::sweepText(*sweep, io.language),
                            options.format, sweep->base, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addSweepCommand(CLI::App& app) {
    auto options = std::make_shared<SweepOptions>();
    CLI::App* command = app.add_subcommand("sweep", "help.sweep");
    command->footer("help.sweep.footer");
    command->add_option("--vary", options->vary, "help.sweep.vary")->type_name("NAME=FROM:TO:STEP")->required();
    addParameterOptions(*command, options->texts);
    addWholeNumberOption(*command, "runs", options->runs, 1, analysis::maxSweepRuns, "help.sweep.runs", "100");
    addSeedOption(*command, options->seed, "help.sweep.seed");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "help.sweep.plot");
    addPrecisionOption(*command, options->precisionText, options->precision, "help.sweep.precision");
    return Command{command, [options, command](const Io& io) { return executeSweep(*options, *command, io); }};
}

}  // namespace pachisim::cli
