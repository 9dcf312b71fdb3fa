// The program's commands, the reading of the command line and dispatch to
// the command, with every message in the language of the output.

#include "cli.hpp"

#include <cstdlib>
#include <memory>
#include <ostream>

#include "arguments.hpp"
#include "commands.hpp"
#include "completion.hpp"
#include "help.hpp"
#include "output_file.hpp"
#include "wrap.hpp"

namespace pachisim::cli {
namespace {

// "Run 'pachisim days --help' for usage." for the command named, if any.
std::string usageHint(const CLI::App* command, render::Language language) {
    const std::string program = command == nullptr || command->get_parent() == nullptr
                                    ? std::string("pachisim")
                                    : "pachisim " + command->get_name();
    return render::message(language, "hint.usage", {program}) + '\n';
}

render::Language languageOfEnvironment() {
    return render::languageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// Reads `args` and runs the command; its exit code.
int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal,
             render::Language language, std::size_t helpWidth) {
    CLI::App app{"help.program", "pachisim"};
    app.formatter(std::make_shared<HelpFormatter>(language));  // the commands inherit it
    app.set_help_flag("-h,--help", "help.flag.help");
    app.set_version_flag("-V,--version", std::string("pachisim ") + PACHISIM_VERSION, "help.flag.version");
    std::string languageText;  // read by readArguments; shown in the help
    app.add_option("--lang", languageText, "help.flag.lang")->type_name("ja|en");
    app.require_subcommand(1);
    app.fallthrough(false);

    std::vector<Command> commands;
    commands.push_back(addRunCommand(app));
    commands.push_back(addDaysCommand(app));
    commands.push_back(addSweepCommand(app));
    commands.push_back(addRiskCommand(app));
    commands.push_back(addCompareCommand(app));
    commands.push_back(addMeasuredCommand(app));
    commands.push_back(addCompletionCommand(app));
    std::string topic;
    CLI::App* help = app.add_subcommand("help", "help.help");
    help->add_option("COMMAND", topic, "help.help.command");
    help->footer("help.help.footer");
    app.footer("help.footer");

    Request request;
    try {
        request = readArguments(app, args);
    } catch (const ArgumentError& e) {
        err << "pachisim: " << e.text(language) << '\n' << usageHint(e.command, language);
        return kExitUsage;
    }
    if (request.kind == Request::Kind::Help) {
        out << wrapText(request.command == nullptr ? app.help() : request.command->help("pachisim"), helpWidth);
        return kExitOk;
    }
    if (request.kind == Request::Kind::Version) {
        out << "pachisim " << PACHISIM_VERSION << '\n';
        return kExitOk;
    }

    std::vector<std::string> reversed(request.arguments.rbegin(), request.arguments.rend());
    try {
        app.parse(reversed);
    } catch (const UsageError& e) {  // a value that its option refuses
        err << "pachisim: " << e.text(language) << '\n' << usageHint(request.command, language);
        return kExitUsage;
    } catch (const CLI::ParseError& e) {  // not expected once the arguments are read
        err << "pachisim: " << e.what() << '\n' << usageHint(request.command, language);
        return kExitUsage;
    }

    for (const Command& c : commands) {
        if (c.app != request.command) continue;
        err << partlyReadWarnings(*c.app, language);
        try {
            return c.execute(Io{out, err, language, errIsTerminal});
        } catch (const RuleError& e) {
            err << "pachisim: " << e.text(language) << '\n' << (e.rule == 0 ? exchangeRateHint(*c.app, language) : std::string());
            return kExitBadParameter;
        } catch (const UsageError& e) {
            err << "pachisim: " << e.text(language) << '\n' << usageHint(c.app, language);
            return kExitUsage;
        } catch (const WriteError& e) {
            err << "pachisim: " << e.what() << '\n';
            return kExitWriteFailed;
        }
    }
    return kExitUsage;
}

}  // namespace

render::Language languageOf(const std::vector<std::string>& args, std::optional<render::Language> defaultLanguage) {
    return languageOption(args).value_or(defaultLanguage ? *defaultLanguage : languageOfEnvironment());
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal,
           std::optional<render::Language> defaultLanguage, std::size_t helpWidth) {
    const render::Language language = languageOf(args, defaultLanguage);
    const int code = dispatch(args, out, err, errIsTerminal, language, helpWidth);
    // Whatever the command, output that did not reach its destination is a failure.
    out.flush();
    if (!out) {
        err << "pachisim: " << render::message(language, "error.cannotWriteOutput", {outputFailureReason(out, language)}) << '\n';
        return kExitWriteFailed;
    }
    return code;
}

}  // namespace pachisim::cli
