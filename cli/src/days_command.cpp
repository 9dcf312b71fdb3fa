// `pachisim days`: one seeded run, exactly as `run` plays it, shown day by
// day with a summary; optionally the balance graph as an SVG plot.

#include <memory>
#include <optional>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "output_file.hpp"
#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/days.hpp"
#include "pachisim/render/csv.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"

namespace pachisim::cli {
namespace {

struct DaysOptions {
    ParameterTexts texts;
    std::string seed;
    std::string format;
    std::string plot;
};

int executeDays(const DaysOptions& options, const Io& io) {
    const auto parameters = analysis::checkedParameters(options.texts);
    if (!parameters) return reportError(parameters.error(), io.err);
    if (!options.plot.empty()) checkWritable(options.plot, io.language);
    const std::uint32_t seed = seedOrClock(options.seed);
    const analysis::DaysReport report = analysis::analyzeDays(*parameters, seed);

    // A plot that cannot be written is reported after the output, which is written whole all the same.
    std::optional<WriteError> plotFailure;
    if (!options.plot.empty())
        plotFailure = writePlotFile(options.plot, render::daysPlotSvg(report, io.language), io.language);
    if (options.format == "csv") {
        if (options.seed.empty())
            io.err << render::message(io.language, "note.daysSeed", {std::to_string(seed)}) << '\n';
        io.out << render::daysCsv(report);
    } else {
        io.out << onMachine(options.format == "json" ? render::daysJson(report) : render::daysText(report, io.language),
                            options.format, report.parameters, io.language);
    }
    if (plotFailure) throw *plotFailure;
    return kExitOk;
}

}  // namespace

Command addDaysCommand(CLI::App& app) {
    auto options = std::make_shared<DaysOptions>();
    CLI::App* command = app.add_subcommand("days", "help.days");
    command->footer("help.days.footer");
    addParameterOptions(*command, options->texts);
    addSeedOption(*command, options->seed, "help.seed");
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "help.days.plot");
    return Command{command, [options](const Io& io) { return executeDays(*options, io); }};
}

}  // namespace pachisim::cli
