// The parser's side of the command line, the one file that speaks to CLI11:
// the reading of the arguments (arguments.hpp), the declarations of
// declare.hpp, the help in the language of the output, and the program with
// its global options.

#include "arguments.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <variant>

#include "command_tree.hpp"
#include "exit_codes.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"

namespace pachisim::cli {

// The program, its commands and their options as CLI11 holds them; a
// DeclaredCommand or DeclaredOption is a place in these tables.
class Parser {
public:
    explicit Parser(render::Language language);

    // CommandLine::read, which throws the error: so that a refused line
    // unwinds no frame of the long reading.
    using Reading = std::variant<Request, ArgumentError>;
    Reading read(const std::vector<std::string>& args);

    DeclaredCommand add(CLI::App* command) {
        commandTable.push_back(command);
        return DeclaredCommand(*this, commandTable.size() - 1);
    }
    DeclaredOption add(CLI::Option* option) {
        optionTable.push_back(option);
        return DeclaredOption(*this, optionTable.size() - 1);
    }
    CLI::App& app(const DeclaredCommand& command) const { return *commandTable[command.index()]; }
    CLI::Option& option(const DeclaredOption& declared) const { return *optionTable[declared.index()]; }

    // The command or option declared as `app` or `option` (every one that a read value is for).
    DeclaredCommand declared(const CLI::App* app) { return DeclaredCommand(*this, placeOf(commandTable, app)); }
    DeclaredOption declared(const CLI::Option* option) { return DeclaredOption(*this, placeOf(optionTable, option)); }

    std::string languageText;  // --lang, read by read(); shown in the help
    std::unique_ptr<CLI::App> program;
    std::vector<CLI::App*> commandTable;    // the program, then each command in the order declared
    std::vector<CLI::Option*> optionTable;  // each option declared on a command, in order

private:
    template <typename T>
    static std::size_t placeOf(const std::vector<T*>& table, const T* entry) {
        return static_cast<std::size_t>(std::find(table.begin(), table.end(), entry) - table.begin());
    }
};

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isHelp(std::string_view a) { return a == "--help" || a == "-h"; }
bool isVersion(std::string_view a) { return a == "--version" || a == "-V"; }

// An argument that is an option, never a value: "--" and a letter, or the
// short help and version flags. Negative numbers ("-3") are values.
bool looksLikeOption(std::string_view a) {
    return (a.size() > 2 && a[0] == '-' && a[1] == '-' && isLetter(a[2])) || isHelp(a) || isVersion(a);
}

// A word that is meant as an option: a dash and a letter ("-x", "--x").
bool isOptionWord(std::string_view a) {
    return a.size() > 1 && a[0] == '-' && (isLetter(a[1]) || (a.size() > 2 && a[1] == '-' && isLetter(a[2])));
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view withoutDashes(std::string_view s) {
    while (!s.empty() && s.front() == '-') s.remove_prefix(1);
    return s;
}

// Edits (insertions, deletions, substitutions, swaps of neighbours) from a to b.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::vector<CLI::App*> commandsOf(CLI::App& app) {
    return app.get_subcommands([](const CLI::App* sub) { return !sub->get_disabled() && !sub->get_name().empty(); });
}

std::vector<std::string> namesOf(const std::vector<CLI::App*>& commands) {
    std::vector<std::string> names;
    for (const CLI::App* c : commands) names.push_back(c->get_name());
    return names;
}

std::string joined(const std::vector<std::string>& names, std::string_view separator) {
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) text += (k ? std::string(separator) : "") + names[k];
    return text;
}

CLI::App* commandNamed(const std::vector<CLI::App*>& commands, std::string_view name) {
    for (CLI::App* c : commands)
        if (c->get_name() == name) return c;
    return nullptr;
}

// The option of `command` named `name`: a long name ("--days") or a short
// one ("-d"), if any.
const CLI::Option* optionNamed(const CLI::App& command, std::string_view name) {
    const bool isLong = name.size() > 2 && name.substr(0, 2) == "--";
    const bool isShort = name.size() == 2 && name[0] == '-';
    if (!isLong && !isShort) return nullptr;
    for (const CLI::Option* opt : command.get_options()) {
        if (opt->get_positional()) continue;
        if (isLong ? opt->check_lname(std::string(name.substr(2))) : opt->check_sname(std::string(name.substr(1))))
            return opt;
    }
    return nullptr;
}

std::vector<std::string> optionNames(const CLI::App& command) {
    std::vector<std::string> names;
    for (const CLI::Option* opt : command.get_options())
        if (!opt->get_positional())
            for (const std::string& lname : opt->get_lnames()) names.push_back("--" + lname);
    return names;
}

// The arguments (positional options) of `command`, in order.
std::vector<const CLI::Option*> positionalsOf(const CLI::App& command) {
    std::vector<const CLI::Option*> positionals;
    for (const CLI::Option* opt : command.get_options())
        if (opt->get_positional()) positionals.push_back(opt);
    return positionals;
}

// "--days=1000", "--plot=FILE.svg": how the option is written with a value.
std::string exampleOf(const CLI::Option& opt) {
    const std::string name = opt.get_lnames().empty() ? "-" + opt.get_snames().front() : "--" + opt.get_lnames().front();
    std::string type = opt.get_type_name();
    const std::size_t range = type.find(':');  // "N:1..100000" shows as N
    if (range != std::string::npos && type.find("..", range) != std::string::npos) type.erase(range);
    const std::string value = !opt.get_default_str().empty() ? opt.get_default_str() : type;
    return name + "=" + value;
}

// The short flag that a one-letter option means in the other case ("-v" is
// -V, "-H" is -h), if any.
std::optional<std::string> shortFlagNear(std::string_view name) {
    if (name == "-v") return "-V";
    if (name == "-H") return "-h";
    return std::nullopt;
}

// Options that take more than one value may be given more than once.
bool takesSeveral(const CLI::Option& opt) { return opt.get_items_expected_max() > 1; }

// The name of `command` for ArgumentError; empty for none.
std::string nameOf(const CLI::App* command) { return command == nullptr ? std::string() : command->get_name(); }

}  // namespace

ArgumentError::ArgumentError(std::string messageKey, std::vector<std::string> messageArguments, std::string named)
    : UsageError(std::move(messageKey), std::move(messageArguments)), command(std::move(named)) {}

std::optional<std::string> closestName(std::string_view name, const std::vector<std::string>& candidates) {
    const std::string bare = lowered(withoutDashes(name));
    if (bare.empty()) return std::nullopt;
    // The start of exactly one name: "--spin" for "--spin-rate".
    if (bare.size() >= 3) {
        std::optional<std::string> only;
        std::size_t starts = 0;
        for (const std::string& candidate : candidates) {
            if (lowered(withoutDashes(candidate)).rfind(bare, 0) == 0) {
                ++starts;
                only = candidate;
            }
        }
        if (starts == 1) return only;
    }
    // Else the nearest name, if it is a few edits away; the first of equals.
    const std::size_t limit = bare.size() <= 3 ? 1 : bare.size() <= 7 ? 2 : 3;
    std::optional<std::string> best;
    std::size_t bestDistance = limit + 1;
    for (const std::string& candidate : candidates) {
        const std::size_t distance = editDistance(bare, lowered(withoutDashes(candidate)));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

std::optional<render::Language> languageOption(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].rfind("--lang=", 0) == 0) return render::languageByName(std::string_view(args[i]).substr(7));
        if (args[i] == "--lang" && i + 1 < args.size()) return render::languageByName(args[i + 1]);
    }
    return std::nullopt;
}

Parser::Reading Parser::read(const std::vector<std::string>& args) {
    const std::vector<CLI::App*> commands = commandsOf(*program);
    CLI::App* const helpCommand = commandNamed(commands, "help");
    CLI::App* command = nullptr;
    bool help = false, version = false, languageGiven = false;
    std::optional<ArgumentError> error;  // the first one; help still wins over it
    const auto fail = [&](std::string key, std::vector<std::string> arguments) {
        if (!error) error.emplace(std::move(key), std::move(arguments), nameOf(command));
    };
    // An unknown option in `command`: of another command, near a name of its own, or unknown.
    const auto unknownOption = [&](const std::string& name) {
        std::vector<std::string> owners;
        for (CLI::App* other : commands)
            if (other != command && optionNamed(*other, name)) owners.push_back(other->get_name());
        if (!owners.empty())
            return fail("error.optionOfOtherCommand", {name, command->get_name(), joined(owners, ", ")});
        if (const auto flag = shortFlagNear(name)) return fail("error.unknownOptionNear", {name, *flag});
        if (const auto near = closestName(name, optionNames(*command)))
            return fail("error.unknownOptionNear", {name, *near});
        fail("error.unknownOption", {name});
    };

    std::map<const CLI::Option*, int> seen;
    std::vector<std::string> topics;  // the words after "help"
    std::size_t positionalsTaken = 0;  // arguments of the command given so far
    Request request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (isHelp(a)) {
            help = true;
            continue;
        }
        if (isVersion(a)) {
            version = true;
            continue;
        }
        if (a == "--lang" || a.rfind("--lang=", 0) == 0) {  // global, before or after the command
            const bool inline_ = a.size() > 6;
            std::string value = inline_ ? a.substr(7) : std::string();
            const bool hasValue = inline_ || (i + 1 < args.size() && !looksLikeOption(args[i + 1]));
            if (!inline_ && hasValue) value = args[++i];
            if (languageGiven) fail("error.repeated", {"--lang"});
            languageGiven = true;
            if (!hasValue) fail("error.missingValue", {"--lang", "--lang=ja"});
            else if (!render::languageByName(value)) fail("error.badLanguage", {value});
            continue;
        }
        const std::string name = a.substr(0, a.find('='));
        if (command == nullptr) {
            if (isOptionWord(a)) {
                bool ofCommand = false;
                for (CLI::App* c : commands) {
                    if (!ofCommand && optionNamed(*c, name)) {
                        fail("error.optionBeforeCommand", {name, c->get_name()});
                        ofCommand = true;
                    }
                }
                if (ofCommand) continue;
                const auto near = closestName(name, {"--help", "--version", "--lang"});
                if (const auto flag = shortFlagNear(name)) fail("error.unknownOptionNear", {name, *flag});
                else if (near) fail("error.unknownOptionNear", {name, *near});
                else fail("error.unknownOption", {name});
                continue;
            }
            command = commandNamed(commands, a);
            if (command == nullptr) {
                const std::vector<std::string> names = namesOf(commands);
                // "version" means the option: the commands first, then --version.
                std::vector<std::string> near = names;
                near.push_back("--version");
                if (const auto guess = closestName(a, near)) return ArgumentError("error.unknownCommandNear", {a, *guess}, "");
                return ArgumentError("error.unknownCommand", {a, joined(names, ", ")}, "");
            }
            continue;
        }
        if (command == helpCommand) {
            if (isOptionWord(a)) fail("error.unknownOption", {name});
            else topics.push_back(a);
            continue;
        }
        if (!isOptionWord(a)) {
            // A word that is not an option fills the command's next argument, if it has one.
            const std::vector<const CLI::Option*> positionals = positionalsOf(*command);
            if (positionalsTaken < positionals.size()) {
                const CLI::Option* positional = positionals[positionalsTaken++];
                ++seen[positional];
                request.values.emplace_back(declared(positional), a);
                continue;
            }
            fail("error.unexpectedArgument", {a});
            continue;
        }
        const CLI::Option* option = optionNamed(*command, name);
        if (option == nullptr) {
            unknownOption(name);
            continue;
        }
        if (++seen[option] > 1 && !takesSeveral(*option)) fail("error.repeated", {name});
        const bool inlineValue = name.size() < a.size();
        if (option->get_items_expected_max() == 0) {  // a flag
            if (inlineValue) fail("error.flagValue", {name});
            request.values.emplace_back(declared(option), "true");
            continue;
        }
        std::string value;
        if (inlineValue) {
            value = a.substr(name.size() + 1);  // may be empty: "--exchange-rate="
        } else if (i + 1 < args.size() && !looksLikeOption(args[i + 1])) {
            value = args[++i];
        } else {
            fail("error.missingValue", {name, exampleOf(*option)});
            continue;
        }
        request.values.emplace_back(declared(option), std::move(value));
    }

    if (help || version) request.values.clear();  // the values are for a run only
    if (help) {
        request.kind = Request::Kind::Help;
        if (command != nullptr) request.command = declared(command);
        return request;
    }
    if (version) {
        request.kind = Request::Kind::Version;
        return request;
    }
    if (error) return *std::move(error);
    if (command == nullptr) return ArgumentError("error.noCommand", {joined(namesOf(commands), ", ")}, "");
    if (command == helpCommand) {
        request.kind = Request::Kind::Help;
        if (topics.size() > 1) return ArgumentError("error.helpTopics", {}, nameOf(helpCommand));
        if (topics.empty()) return request;
        const CLI::App* topic = commandNamed(commands, topics.front());
        if (topic == nullptr) {
            const std::vector<std::string> names = namesOf(commands);
            // The hint names the program's help, which lists the commands.
            if (const auto near = closestName(topics.front(), names))
                return ArgumentError("error.unknownCommandNear", {topics.front(), *near}, "");
            return ArgumentError("error.unknownCommand", {topics.front(), joined(names, ", ")}, "");
        }
        request.command = declared(topic);
        return request;
    }
    for (const CLI::Option* option : command->get_options()) {
        if (!option->get_required() || seen[option] != 0) continue;
        if (option->get_positional())
            return ArgumentError("error.requiredArgument",
                                {command->get_name(), option->get_name(), option->get_type_name()}, nameOf(command));
        return ArgumentError("error.required", {option->get_name(), exampleOf(*option)}, nameOf(command));
    }
    request.command = declared(command);
    return request;
}

}  // namespace pachisim::cli

namespace pachisim::cli {
namespace {

// The help texts, translated where the catalogue has them; descriptions,
// group names and footers are catalogue keys (a text that is not a key is
// shown as it stands).
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(render::Language language);

    std::string make_group(std::string group, bool is_positional, std::vector<const CLI::Option*> opts) const override;
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
    std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override;
    std::string make_subcommand(const CLI::App* sub) const override;
    std::string make_footer(const CLI::App* app) const override;
    std::string make_description(const CLI::App* app) const override;
    std::string make_option_desc(const CLI::Option* opt) const override;
    std::string make_option(const CLI::Option* opt, bool is_positional) const override;

private:
    std::string translated(std::string_view text) const;
    std::string optionGroups(const CLI::App* app) const;
    std::string row(const std::string& name, const std::string& description) const;

    render::Language language_;
};

HelpFormatter::HelpFormatter(render::Language language) : language_(language) {
    column_width(31);  // "  --balls-per-round TEXT=71.0" and two spaces
    for (const char* name : {"Usage", "OPTIONS", "SUBCOMMAND", "Positionals", "REQUIRED", "Subcommands"})
        label(name, translated(std::string("help.label.") + name));
}

std::string HelpFormatter::translated(std::string_view text) const {
    return std::string(render::message(language_, text));
}

std::string HelpFormatter::make_group(std::string group, bool is_positional,
                                      std::vector<const CLI::Option*> opts) const {
    // CLI11's own group names ("Options") have keys "help.group.NAME".
    const std::string key = "help.group." + group;
    const std::string name = translated(key);
    return CLI::Formatter::make_group(name != key ? name : translated(group), is_positional, std::move(opts));
}

// The option groups in the order they were made, one blank line apart.
std::string HelpFormatter::optionGroups(const CLI::App* app) const {
    std::string out;
    for (const std::string& group : app->get_groups()) {
        const std::vector<const CLI::Option*> opts = app->get_options(
            [&](const CLI::Option* opt) { return opt->get_group() == group && opt->nonpositional(); });
        if (!group.empty() && !opts.empty()) out += make_group(group, false, opts);
    }
    return out;
}

// Description, usage, arguments, options, commands, footer. In Japanese
// the headings end in the full-width colon, as the Japanese texts write it.
std::string HelpFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode) const {
    std::string head = make_usage(app, std::move(name)) + make_positionals(app) + optionGroups(app) +
                       make_subcommands(app, CLI::AppFormatMode::Normal);
    if (language_ == render::Language::Japanese) {
        std::string out;
        std::size_t start = 0;
        while (start < head.size()) {
            const std::size_t end = std::min(head.find('\n', start), head.size());
            std::string line = head.substr(start, end - start);
            if (!line.empty() && line[0] != ' ') {
                if (line.back() == ':') {
                    line.pop_back();
                    line += "：";
                } else if (const std::size_t colon = line.find(": "); colon != std::string::npos) line.replace(colon, 2, "：");
            }
            out += line + (end < head.size() ? "\n" : "");
            start = end + 1;
        }
        head = std::move(out);
    }
    return make_description(app) + head + '\n' + make_footer(app);
}

std::string HelpFormatter::make_subcommands(const CLI::App* app, CLI::AppFormatMode) const {
    const std::vector<const CLI::App*> subcommands =
        app->get_subcommands([](const CLI::App* sub) { return !sub->get_disabled() && !sub->get_name().empty(); });
    if (subcommands.empty()) return {};
    std::string out = "\n" + get_label("Subcommands") + ":\n";
    for (const CLI::App* sub : subcommands) out += make_subcommand(sub);
    return out;
}

// "  NAME        description": the name padded to the column of the
// descriptions (counted in terminal columns), or alone on its line when it
// leaves less than two spaces before that column.
std::string HelpFormatter::row(const std::string& name, const std::string& description) const {
    const std::string line = "  " + name;
    if (description.empty()) return line + '\n';
    if (render::displayWidth(line) + 2 > column_width_)
        return line + '\n' + std::string(column_width_, ' ') + description + '\n';
    return render::padRight(line, column_width_) + description + '\n';
}

std::string HelpFormatter::make_option(const CLI::Option* opt, bool is_positional) const {
    return row(make_option_name(opt, is_positional) + make_option_opts(opt), make_option_desc(opt));
}

std::string HelpFormatter::make_subcommand(const CLI::App* sub) const {
    return row(sub->get_display_name(true), translated(sub->get_description()));
}

std::string HelpFormatter::make_footer(const CLI::App* app) const {
    std::string footer = app->get_footer().empty() ? std::string() : translated(app->get_footer()) + "\n";
    if (app->get_parent() != nullptr) footer += translated("help.globalOptions") + "\n";
    // "Exit codes: 0 done; 1 ...", from the one table of exit codes.
    std::string codes;
    for (const ExitCode& exit : exitCodes) {
        const std::string item = std::to_string(exit.code) + " " + translated(exit.helpKey);
        codes = codes.empty() ? item : render::message(language_, "help.exitCodes.join", {codes, item});
    }
    return footer + render::message(language_, "help.exitCodes", {codes}) + "\n";
}

std::string HelpFormatter::make_description(const CLI::App* app) const {
    const std::string description = translated(app->get_description());
    return description.empty() ? std::string() : description + "\n";
}

std::string HelpFormatter::make_option_desc(const CLI::Option* opt) const { return translated(opt->get_description()); }

}  // namespace
}  // namespace pachisim::cli

namespace pachisim::cli {

DeclaredOption& DeclaredOption::typeName(const std::string& name) {
    parser_->option(*this).type_name(name);
    return *this;
}

DeclaredOption& DeclaredOption::defaultText(const std::string& text) {
    parser_->option(*this).default_str(text);
    return *this;
}

DeclaredOption& DeclaredOption::group(const std::string& key) {
    parser_->option(*this).group(key);
    return *this;
}

DeclaredOption& DeclaredOption::required() {
    parser_->option(*this).required();
    return *this;
}

DeclaredOption& DeclaredOption::check(std::function<void(const std::string&)> check) {
    parser_->option(*this).each(std::move(check));
    return *this;
}

DeclaredCommand DeclaredCommand::command(const std::string& name, const std::string& helpKey) {
    return parser_->add(parser_->app(*this).add_subcommand(name, helpKey));
}

DeclaredCommand& DeclaredCommand::footer(const std::string& key) {
    parser_->app(*this).footer(key);
    return *this;
}

DeclaredOption DeclaredCommand::text(const std::string& name, std::string& value, const std::string& helpKey) {
    return parser_->add(parser_->app(*this).add_option(name, value, helpKey));
}

DeclaredOption DeclaredCommand::texts(const std::string& name, std::vector<std::string>& values,
                                      const std::string& helpKey) {
    return parser_->add(parser_->app(*this).add_option(name, values, helpKey)->allow_extra_args(false));
}

DeclaredOption DeclaredCommand::action(const std::string& name, std::function<void(const std::string&)> take,
                                       const std::string& helpKey) {
    return parser_->add(parser_->app(*this).add_option_function<std::string>(name, std::move(take), helpKey));
}

std::optional<std::string> DeclaredCommand::given(std::string_view name) const {
    const CLI::Option* option = parser_->app(*this).get_option_no_throw(std::string(name));
    if (option == nullptr || option->count() == 0) return std::nullopt;
    return option->results().front();
}

std::string DeclaredCommand::name() const { return parser_->app(*this).get_name(); }

CommandTree commandTree(const DeclaredCommand& program) {
    const CLI::App& app = program.parser().app(program);
    const auto optionsOf = [](const CLI::App& command) {
        std::vector<CommandTree::Option> options;
        for (const CLI::Option* option : command.get_options()) {
            CommandTree::Option& entry = options.emplace_back();
            if (option->nonpositional()) entry.longNames = option->get_lnames();
            entry.positional = option->get_positional();
            entry.takesValue = option->get_expected_min() > 0;
            entry.typeName = option->get_type_name();
            entry.helpKey = option->get_description();
        }
        return options;
    };
    CommandTree tree;
    tree.options = optionsOf(app);
    for (const CLI::App* sub : app.get_subcommands({}))
        tree.commands.push_back({sub->get_name(), sub->get_description(),
                                 !sub->get_disabled() && !sub->get_name().empty(), optionsOf(*sub)});
    return tree;
}

Parser::Parser(render::Language language) : program(std::make_unique<CLI::App>("help.program", "pachisim")) {
    program->formatter(std::make_shared<HelpFormatter>(language));  // the commands inherit it
    program->set_help_flag("-h,--help", "help.flag.help");
    program->set_version_flag("-V,--version", std::string("pachisim ") + PACHISIM_VERSION, "help.flag.version");
    program->add_option("--lang", languageText, "help.flag.lang")->type_name("ja|en");
    program->require_subcommand(1);
    program->fallthrough(false);
    commandTable.push_back(program.get());
}

CommandLine::CommandLine(render::Language language) : parser_(std::make_unique<Parser>(language)) {}

CommandLine::~CommandLine() = default;

DeclaredCommand CommandLine::program() { return DeclaredCommand(*parser_, 0); }

Request CommandLine::read(const std::vector<std::string>& args) {
    Parser::Reading reading = parser_->read(args);
    if (ArgumentError* error = std::get_if<ArgumentError>(&reading)) throw std::move(*error);
    return std::get<Request>(std::move(reading));
}

void CommandLine::bind(const Request& request) {
    try {
        for (const auto& [option, value] : request.values) parser_->option(option).add_result(value);
        for (CLI::Option* option : parser_->app(*request.command).get_options())
            if (option->count() > 0) option->run_callback();
    } catch (const CLI::Error& e) {  // a check of CLI11's own; the options here have none
        throw UsageError(e.what());
    }
}

std::string CommandLine::help(const Request& request) const {
    return request.command ? parser_->app(*request.command).help("pachisim") : parser_->program->help();
}

std::string usageHint(std::string_view command, render::Language language) {
    const std::string program = command.empty() ? std::string("pachisim") : "pachisim " + std::string(command);
    return render::message(language, "hint.usage", {program}) + '\n';
}

}  // namespace pachisim::cli
