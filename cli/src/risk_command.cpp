// `pachisim risk`: many seeded runs of the same conditions, played on all
// cores: the bankroll needed never to run short, the risk of ruin for the
// given bankrolls, and the chance ahead and spread of the cumulative net
// gain by horizon; text, CSV or JSON, and optionally the fan chart.

#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/risk.hpp"
#include "pachisim/render/risk.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct RiskOptions {
    ParameterTexts texts;
    std::int64_t runs = 1000;
    std::string seed;
    std::string bankroll = "50000,100000,200000,300000";
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
    std::string precisionText;
    double precision = 0;  // in percentage points
};

int executeRisk(const RiskOptions& options, const CLI::App& command, const Io& io) {
    auto bankrolls = analysis::parseBankrolls(options.bankroll);
    if (!bankrolls) return reportError(bankrolls.error(), io.err);
    // With a precision target and no --runs, the runs go up to the limits.
    const std::int64_t runs =
        options.precision > 0 && command.count("--runs") == 0
            ? mostRunsThatFit(1, analysis::maxRiskRuns,
                              [&](std::int64_t n) { return analysis::planRisk(options.texts, n, {}).ok(); })
            : options.runs;
    const auto plan = analysis::planRisk(options.texts, runs, std::move(bankrolls).value());
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);

    ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto risk = [&] {
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, static_cast<std::uint64_t>(plan->runs), io.language, io.errIsTerminal, io.plainTerminal);
        return analysis::runRisk(*plan, seed, executor, {[&] { progress.advance(); }, nullptr}, options.precision / 100);
    }();
    if (!risk) return reportError(risk.error(), io.err);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::riskPlotSvg(*risk, io.language), io.language);
    if (options.format == "csv") {
        if (options.seed.empty())
            io.err << render::message(io.language, "note.riskSeeds",
                                      {std::to_string(seed), std::to_string(analysis::lastSeed(*risk))})
                   << '\n';
        io.out << render::riskCsv(*risk);
    } else {
        io.out << onMachine(options.format == "json" ? render::riskJson(*risk) : render::riskText(*risk, io.language),
                            options.format, plan->parameters, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addRiskCommand(CLI::App& app) {
    auto options = std::make_shared<RiskOptions>();
    CLI::App* command = app.add_subcommand("risk", "help.risk");
    command->footer("help.risk.footer");
    addParameterOptions(*command, options->texts);
    addWholeNumberOption(*command, "runs", options->runs, 1, analysis::maxRiskRuns, "help.risk.runs", "1000");
    addSeedOption(*command, options->seed, "help.risk.seed");
    command->add_option("--bankroll", options->bankroll, "help.risk.bankroll")
        ->type_name("YEN[,YEN...]")
        ->default_str(options->bankroll);
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "help.risk.plot");
    addPrecisionOption(*command, options->precisionText, options->precision, "help.risk.precision");
    return Command{command, [options, command](const Io& io) { return executeRisk(*options, *command, io); }};
}

}  // namespace pachisim::cli
