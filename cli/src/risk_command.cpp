// `pachisim risk`: many seeded runs of the same conditions, played on all
// cores: the bankroll needed never to run short, the risk of ruin for the
// given bankrolls, and the chance ahead and spread of the cumulative net
// gain by horizon; text, CSV or JSON, and optionally the fan chart.

#include <memory>
#include <ostream>

#include "commands.hpp"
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
};

int executeRisk(const RiskOptions& options, const Io& io) {
    auto bankrolls = analysis::parseBankrolls(options.bankroll);
    if (!bankrolls) return reportError(bankrolls.error(), io.err);
    const auto plan = analysis::planRisk(options.texts, options.runs, std::move(bankrolls).value());
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot);

    OpenMpExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto risk = [&] {
        // The bar is erased when it goes out of scope, before any output.
        Progress progress(io.err, static_cast<std::uint64_t>(plan->runs), "runs", io.errIsTerminal);
        return analysis::runRisk(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!risk) return reportError(risk.error(), io.err);

    if (!options.plot.empty()) writeFileAtomically(options.plot, render::riskPlotSvg(*risk, io.language));
    if (options.format == "csv") {
        if (options.seed.empty())
            io.err << "pachisim risk: seeds " << seed << " to " << analysis::lastSeed(*risk) << " (repeat with --seed="
                   << seed << ")\n";
        io.out << render::riskCsv(*risk);
    } else {
        io.out << (options.format == "json" ? render::riskJson(*risk) : render::riskText(*risk, io.language));
    }
    return kExitOk;
}

}  // namespace

Command addRiskCommand(CLI::App& app) {
    auto options = std::make_shared<RiskOptions>();
    CLI::App* command = app.add_subcommand(
        "risk", "Play many seeded runs and show the bankroll needed, the risk of ruin and the chance ahead by horizon");
    addParameterOptions(*command, options->texts);
    addWholeNumberOption(*command, "runs", options->runs, 1, analysis::maxRiskRuns,
                         "runs to play; runs × days at most 5000000", "1000");
    addSeedOption(*command, options->seed, "seed of the first run; run r uses seed + r");
    command
        ->add_option("--bankroll", options->bankroll,
                     "bankrolls for the risk of ruin: whole yen separated by commas, no thousands separators, "
                     "at most 20")
        ->type_name("YEN[,YEN...]")
        ->default_str(options->bankroll);
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "also draw the fan chart of the cumulative net gain over the days");
    command->footer(
        "The bankroll needed by a run is the most that any day's investment exceeds what the earlier days won:\n"
        "max(0, max over days t of (investment_t - cumulative net gain before day t)). A bankroll is ruined in\n"
        "a run that needs more. Horizons are days 1, 7, 30, 100, 365 and 1000 up to --days, and --days itself.");
    return Command{command, [options](const Io& io) { return executeRisk(*options, io); }};
}

}  // namespace pachisim::cli
