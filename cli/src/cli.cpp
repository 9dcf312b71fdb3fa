// Argument parsing and dispatch to the subcommands.

#include "cli.hpp"

#include <algorithm>
#include <ostream>

#include "commands.hpp"
#include "output_file.hpp"

namespace pachisim::cli {

namespace {

// Parses `args` and runs the command; its exit code.
int dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    CLI::App app{"pachisim: plays the pachinko machine ミラクシオ day by day under the house "
                 "conditions you give and shows what a player can expect.",
                 "pachisim"};
    app.set_version_flag("--version", std::string("pachisim ") + PACHISIM_VERSION);
    app.require_subcommand(1);
    // Subcommands show it too.
    app.footer("Exit codes: 0 done; 1 a condition broke its rule; 2 a usage error; 3 output that could not\n"
               "be written (standard output, or a file once the work is done).");
    app.fallthrough(false);

    std::vector<Command> commands;
    commands.push_back(addRunCommand(app));
    commands.push_back(addDaysCommand(app));
    commands.push_back(addSweepCommand(app));
    commands.push_back(addRiskCommand(app));
    commands.push_back(addCompareCommand(app));
    commands.push_back(addMeasuredCommand(app));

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
        } catch (const WriteError& e) {
            err << "pachisim: " << e.what() << '\n';
            return kExitWriteFailed;
        }
    }
    return kExitUsage;
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    const int code = dispatch(args, out, err, errIsTerminal);
    // Whatever the command, output that did not reach its destination is a failure.
    out.flush();
    if (!out) {
        err << "pachisim: cannot write standard output: " << outputFailureReason(out) << '\n';
        return kExitWriteFailed;
    }
    return code;
}

}  // namespace pachisim::cli
