// `pachisim run`: one seeded run, the six figures as text or JSON.

#include "commands.hpp"

#include <memory>
#include <ostream>

namespace pachisim::cli {

namespace {

struct RunOptions {
    ParameterTexts texts;
    std::string seed;
    std::string format;
};

int executeRun(const RunOptions& options, std::ostream& out, std::ostream& err) {
    const auto parameters = validatedParameters(options.texts, err);
    if (!parameters) return kExitBadParameter;
    const std::uint32_t seed = seedOrClock(options.seed);
    RandomSource source;
    source.seed(seed);
    const RunResults results = playRunResults(*parameters, source);

    if (options.format == "json") {
        const nlohmann::ordered_json document{
            {"seed", seed}, {"parameters", parametersJson(*parameters)}, {"results", resultsJson(results)}};
        out << document.dump(2) << '\n';
        return kExitOk;
    }
    writeRunHeading(out, *parameters, seed);
    out << "\nResults\n";
    writeResultsText(out, results);
    return kExitOk;
}

}  // namespace

Command addRunCommand(CLI::App& app) {
    auto options = std::make_shared<RunOptions>();
    CLI::App* command = app.add_subcommand("run", "Play one seeded run and show the six figures");
    addParameterOptions(*command, options->texts);
    addSeedOption(*command, options->seed, "seed of the random source");
    addFormatOption(*command, options->format, {"text", "json"});
    return Command{command, [options](std::ostream& out, std::ostream& err) { return executeRun(*options, out, err); }};
}

}  // namespace pachisim::cli
