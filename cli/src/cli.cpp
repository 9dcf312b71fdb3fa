// The program's commands, the reading of the command line and dispatch to
// the command, with every message in the language of the output.

#include "cli.hpp"

#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string_view>
#include <system_error>
#include <utility>

#include "arguments.hpp"
#include "codeset.hpp"
#include "commands.hpp"
#include "completion.hpp"
#include "output_file.hpp"
#include "wrap.hpp"

namespace pachisim::cli {
namespace {

render::Language languageOfEnvironment() {
    return render::languageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

// `pachisim completion SHELL`, which prints the completion script of every command.
Command addCompletionCommand(DeclaredCommand program) {
    auto shell = std::make_shared<std::string>();
    DeclaredCommand command = program.command("completion", "help.completion");
    command.text("SHELL", *shell, "help.completion.shell")
        .typeName("bash|zsh|fish")
        .required()
        .check([](const std::string& text) {
            if (text != "bash" && text != "zsh" && text != "fish")
                throw UsageError("error.notAChoice", {"completion", text, "bash, zsh, fish"});
        });
    command.footer("help.completion.footer");
    return Command{command, [shell, program](const Io& io) {
                       io.out << completionScript(commandTree(program), *shell, io.language);
                       return kExitOk;
                   }};
}

// The commands besides the registry's questions, after them in the help.
using AddCommand = Command (*)(DeclaredCommand);
constexpr std::array<std::pair<std::string_view, AddCommand>, 2> kOtherCommands = {{
    {"machines", addMachinesCommand},
    {"completion", addCompletionCommand},
}};

// Every command's name, in the order the help lists them.
std::vector<std::string_view> commandNames() {
    std::vector<std::string_view> names;
    for (const analysis::Question& question : analysis::questions()) names.push_back(question.name);
    for (const auto& command : kOtherCommands) names.push_back(command.first);
    return names;
}

// `completion` writes what every command registers, so it is always read
// with all of them.
constexpr std::string_view kNeedsEveryCommand = "completion";

// The program with its commands: all of them, or only the one named.
struct Program {
    CommandLine line;
    std::vector<Command> commands;
    std::string topic;

    Program(render::Language language, std::string_view only) : line(language) {
        DeclaredCommand program = line.program();
        for (const analysis::Question& question : analysis::questions()) {
            if (only.empty() || question.name == only) commands.push_back(addQuestionCommand(program, question));
        }
        for (const auto& [name, add] : kOtherCommands) {
            if (only.empty() || name == only) commands.push_back(add(program));
        }
        if (!only.empty()) return;
        DeclaredCommand help = program.command("help", "help.help");
        help.text("COMMAND", topic, "help.help.command");
        help.footer("help.help.footer");
        program.footer("help.footer");
    }
};

// The command that a plain request to run one names: the first word that
// is not --lang or its value, when no help or version is asked for anywhere.
// Empty otherwise. Building only that command's options is most of the
// start-up of a short run; any error is read again with every command, so
// the messages stay as they are.
std::string_view namedCommand(const std::vector<std::string>& args) {
    std::string_view named;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help" || a == "-V" || a == "--version") return {};
        if (!named.empty()) continue;
        if (a == "--lang") {
            if (i + 1 < args.size() && args[i + 1].rfind("-", 0) != 0) ++i;
            continue;
        }
        if (a.rfind("--lang=", 0) == 0) continue;
        for (const std::string_view name : commandNames()) {
            if (a == name && name != kNeedsEveryCommand) named = name;
        }
        if (named.empty()) return {};
    }
    return named;
}

// Where dispatch writes: `out` as it is for CSV and JSON, `text` for what a
// person reads (in the locale's codeset), and `err`.
struct Streams {
    std::ostream& out;
    std::ostream& text;
    std::ostream& err;
};

// Whether the command's output is for a program (CSV, JSON) rather than a person.
bool dataFormat(const DeclaredCommand& command) {
    const auto format = command.given("--format");
    return format && (*format == "csv" || *format == "json");
}

// Reads `args` and runs the command; its exit code.
int dispatch(const std::vector<std::string>& args, const Streams& streams, bool errIsTerminal, bool plainTerminal,
             render::Language language, std::size_t helpWidth) {
    std::ostream& err = streams.err;
    std::optional<Program> program;
    Request request;
    if (const std::string_view named = namedCommand(args); !named.empty()) {
        program.emplace(language, named);
        try {
            request = program->line.read(args);
            if (request.kind != Request::Kind::Run) program.reset();
        } catch (const ArgumentError&) {
            program.reset();  // read again below with every command
        }
    }
    if (!program) {
        program.emplace(language, std::string_view());
        try {
            request = program->line.read(args);
        } catch (const ArgumentError& e) {
            err << "pachisim: " << e.text(language) << '\n' << usageHint(e.command, language);
            return kExitUsage;
        }
    }
    const std::vector<Command>& commands = program->commands;
    if (request.kind == Request::Kind::Help) {
        streams.text << wrapText(program->line.help(request), helpWidth);
        return kExitOk;
    }
    if (request.kind == Request::Kind::Version) {
        streams.text << "pachisim " << PACHISIM_VERSION << '\n';
        return kExitOk;
    }

    try {
        program->line.bind(request);
    } catch (const UsageError& e) {  // a value that its option refuses
        err << "pachisim: " << e.text(language) << '\n' << usageHint(request.command->name(), language);
        return kExitUsage;
    }

    for (const Command& c : commands) {
        if (c.command != request.command) continue;
        err << partlyReadWarnings(c.command, language);
        try {
            std::ostream& out = dataFormat(c.command) ? streams.out : streams.text;
            return c.execute(Io{out, err, language, errIsTerminal, plainTerminal});
        } catch (const RuleError& e) {
            err << "pachisim: " << e.text(language) << '\n' << (e.rule == 0 ? exchangeRateHint(c.command, language) : std::string());
            return kExitBadParameter;
        } catch (const UsageError& e) {
            err << "pachisim: " << e.text(language) << '\n' << usageHint(c.command.name(), language);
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
           std::optional<render::Language> defaultLanguage, const Surroundings& surroundings) {
    const render::Language language = languageOf(args, defaultLanguage);
    // Texts for a person in the locale's codeset where it is not UTF-8.
    std::optional<CodesetOutput> outConverter, errConverter;
    std::optional<std::ostream> outText, errText;
    if (!surroundings.codeset.empty()) {
        outConverter.emplace(*out.rdbuf(), surroundings.codeset);
        errConverter.emplace(*err.rdbuf(), surroundings.codeset);
        if (outConverter->converts()) {
            outText.emplace(&*outConverter);
            errText.emplace(&*errConverter);
        }
    }
    std::ostream& text = outText ? *outText : out;
    std::ostream& messages = errText ? *errText : err;

    int code = kExitOk;
    try {
        code = dispatch(args, {out, text, messages}, errIsTerminal, surroundings.plainTerminal, language,
                        surroundings.helpWidth);
    } catch (const std::bad_alloc&) {
        messages << "pachisim: " << render::message(language, "error.resource.memory") << '\n' << std::flush;
        return kExitResource;
    } catch (const std::system_error& e) {  // a thread, a pipe or the like that the system refused
        messages << "pachisim: "
                 << render::message(language, "error.resource.system", {errorText(e.code().value(), language)}) << '\n'
                 << std::flush;
        return kExitResource;
    }
    // Whatever the command, output that did not reach its destination is a failure.
    text.flush();
    if (outConverter && !outConverter->good()) out.setstate(std::ios::badbit);
    out.flush();
    if (!out) {
        messages << "pachisim: "
                 << render::message(language, "error.cannotWriteOutput", {outputFailureReason(out, language)}) << '\n';
        code = kExitWriteFailed;
    }
    messages.flush();
    return code;
}

}  // namespace pachisim::cli
