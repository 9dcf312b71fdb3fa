// `pachisim run`: one seeded run, the six figures as text or JSON.

#include <memory>
#include <ostream>

#include "commands.hpp"
#include "machines.hpp"
#include "pachisim/analysis/conditions.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/text.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::cli {
namespace {

// Registers a subcommand and returns it with a callback that does the work later: parsing fills a
// RunOptions, then the callback checks the texts, seeds a generator, simulates and prints.
struct RunOptions {
    ParameterTexts texts;
    std::string seed;
    std::string format;
};

int executeRun(const RunOptions& options, const Io& io) {
    const auto parameters = analysis::checkedParameters(options.texts);
    // Bad conditions end the command here, before a seed is chosen or anything goes to io.out.
    if (!parameters) return reportError(parameters.error(), io.err);
    // Kept in a variable because the renderers take the same seed that starts the source.
    const std::uint32_t seed = seedOrClock(options.seed);
    RandomSource source;
    source.seed(seed);
    const RunResults results = runSimulation(*parameters, source);
    io.out << onMachine(options.format == "json" ? render::runJson(seed, *parameters, results)
                                                 : render::runText(seed, *parameters, results, io.language),
                        options.format, *parameters, io.language);
    return kExitOk;
}

}  // namespace

Command addRunCommand(CLI::App& app) {
    // Shared because the options are bound to these fields and filled after this function returns;
    // the callback's copy of the pointer keeps them alive.
    auto options = std::make_shared<RunOptions>();
    CLI::App* command = app.add_subcommand("run", "help.run");
    command->footer("help.run.footer");
    addParameterOptions(*command, options->texts);
    addSeedOption(*command, options->seed, "help.seed");
    addFormatOption(*command, options->format, {"text", "json"});
    return Command{command, [options](const Io& io) { return executeRun(*options, io); }};
}

}  // namespace pachisim::cli
