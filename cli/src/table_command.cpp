// `pachisim table`: the table a player takes into the hall, the border and
// the hourly result by exchange rate, on won or saved balls and on cash;
// text, CSV or JSON (the page shows the same JSON).

#include <memory>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "parallel.hpp"
#include "pachisim/analysis/hall_table.hpp"
#include "pachisim/render/hall_table.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

struct TableOptions {
    ParameterTexts texts;
    std::int64_t runs = 100;
    std::string seed;
    std::int64_t threads = 0;  // 0: all cores
    std::string format;
};

int executeTable(const TableOptions& options, const Io& io) {
    const auto plan = analysis::planHallTable(options.texts, options.runs);
    if (!plan) return reportError(plan.error(), io.err);
    const std::uint32_t seed = seedOrClock(options.seed);
    ParallelExecutor executor(options.threads > 0 ? static_cast<int>(options.threads) : availableThreads());
    const auto table = [&] {
        // The bar is erased when it goes out of scope, before any output.
        const std::size_t runs = plan->sweep.gridParameters.size() * static_cast<std::size_t>(plan->sweep.runs);
        Progress progress(io.err, runs, io.language, io.errIsTerminal);
        return analysis::runHallTable(*plan, seed, executor, {[&] { progress.advance(); }, nullptr});
    }();
    if (!table) return reportError(table.error(), io.err);
    if (options.format == "json") io.out << onMachine(render::hallTableJson(*table), "json", plan->parameters, io.language);
    else if (options.format == "csv") io.out << render::hallTableCsv(*table);
    else io.out << onMachine(render::hallTableText(*table, io.language), "text", plan->parameters, io.language);
    return kExitOk;
}

}  // namespace

Command addTableCommand(CLI::App& app) {
    auto options = std::make_shared<TableOptions>();
    CLI::App* command = app.add_subcommand("table", "help.table");
    command->footer("help.table.footer");
    addParameterOptions(*command, options->texts);
    addWholeNumberOption(*command, "runs", options->runs, 1, analysis::maxHallTableRuns, "help.table.runs", "100");
    addSeedOption(*command, options->seed, "help.table.seed");
    addThreadsOption(*command, options->threads);
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    return Command{command, [options](const Io& io) { return executeTable(*options, io); }};
}

}  // namespace pachisim::cli
