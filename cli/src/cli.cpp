// Argument parsing and dispatch to the subcommands.

#include "cli.hpp"

#include <algorithm>
#include <ostream>

#include "commands.hpp"

namespace pachisim::cli {

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    CLI::App app{"pachisim: plays the pachinko machine ミラクシオ day by day under the house "
                 "conditions you give and shows what a player can expect.",
                 "pachisim"};
    app.set_version_flag("--version", std::string("pachisim ") + PACHISIM_VERSION);
    app.require_subcommand(1);
    app.fallthrough(false);

    std::vector<Command> commands;
    commands.push_back(addRunCommand(app));
    commands.push_back(addDaysCommand(app));
    commands.push_back(addSweepCommand(app));

    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help of the innermost subcommand that was named, else of the program.
        const CLI::App* target = &app;
        for (const Command& c : commands)
            if (c.app->parsed()) target = c.app;
        out << (target == &app ? app.help() : target->help("pachisim"));
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << "pachisim " << PACHISIM_VERSION << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        std::string hint = "pachisim";
        for (const Command& c : commands)
            if (c.app->parsed()) hint += " " + c.app->get_name();
        err << "pachisim: " << e.what() << "\nRun '" << hint << " --help' for usage.\n";
        return kExitUsage;
    }

    for (const Command& c : commands) {
        if (!c.app->parsed()) continue;
        try {
            return c.execute(Io{out, err, render::Language::English, errIsTerminal});
        } catch (const UsageError& e) {
            err << "pachisim: " << e.what() << "\nRun 'pachisim " << c.app->get_name() << " --help' for usage.\n";
            return kExitUsage;
        }
    }
    return kExitUsage;
}

}  // namespace pachisim::cli
