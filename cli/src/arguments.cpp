// The pre-pass over the command line: commands, global options, each
// option once with its value, and errors that name what is wrong.

#include "arguments.hpp"

#include <algorithm>
#include <map>

namespace pachisim::cli {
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

}  // namespace

ArgumentError::ArgumentError(std::string messageKey, std::vector<std::string> messageArguments, const CLI::App* named)
    : UsageError(std::move(messageKey), std::move(messageArguments)), command(named) {}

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

Request readArguments(CLI::App& app, const std::vector<std::string>& args) {
    const std::vector<CLI::App*> commands = commandsOf(app);
    CLI::App* const helpCommand = commandNamed(commands, "help");
    CLI::App* command = nullptr;
    bool help = false, version = false, languageGiven = false;
    std::optional<ArgumentError> error;  // the first one; help still wins over it
    const auto fail = [&](std::string key, std::vector<std::string> arguments) {
        if (!error) error.emplace(std::move(key), std::move(arguments), command);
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
                if (const auto guess = closestName(a, near)) throw ArgumentError("error.unknownCommandNear", {a, *guess}, nullptr);
                throw ArgumentError("error.unknownCommand", {a, joined(names, ", ")}, nullptr);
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
                request.arguments.push_back(a);
                // The options belong to `app`, which the caller gives to be read.
                request.values.emplace_back(const_cast<CLI::Option*>(positional), a);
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
            request.arguments.push_back(name);
            request.values.emplace_back(const_cast<CLI::Option*>(option), "true");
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
        request.arguments.push_back(name);
        request.arguments.push_back(value);
        request.values.emplace_back(const_cast<CLI::Option*>(option), std::move(value));
    }

    if (help) {
        request.kind = Request::Kind::Help;
        request.command = command;
        return request;
    }
    if (version) {
        request.kind = Request::Kind::Version;
        return request;
    }
    if (error) throw *error;
    if (command == nullptr) throw ArgumentError("error.noCommand", {joined(namesOf(commands), ", ")}, nullptr);
    if (command == helpCommand) {
        request.kind = Request::Kind::Help;
        if (topics.size() > 1) throw ArgumentError("error.helpTopics", {}, helpCommand);
        if (topics.empty()) return request;
        request.command = commandNamed(commands, topics.front());
        if (request.command == nullptr) {
            const std::vector<std::string> names = namesOf(commands);
            // The hint names the program's help, which lists the commands.
            if (const auto near = closestName(topics.front(), names))
                throw ArgumentError("error.unknownCommandNear", {topics.front(), *near}, nullptr);
            throw ArgumentError("error.unknownCommand", {topics.front(), joined(names, ", ")}, nullptr);
        }
        return request;
    }
    for (const CLI::Option* option : command->get_options()) {
        if (!option->get_required() || seen[option] != 0) continue;
        if (option->get_positional())
            throw ArgumentError("error.requiredArgument",
                                {command->get_name(), option->get_name(), option->get_type_name()}, command);
        throw ArgumentError("error.required", {option->get_name(), exampleOf(*option)}, command);
    }
    request.command = command;
    request.arguments.insert(request.arguments.begin(), command->get_name());
    return request;
}

void bindValues(const Request& request) {
    for (const auto& [option, value] : request.values) option->add_result(value);
    for (CLI::Option* option : request.command->get_options())
        if (option->count() > 0) option->run_callback();
}

}  // namespace pachisim::cli
