// Fuzz target: the command line of every command. The input is split at
// NUL bytes into arguments for runCli, with output to string streams; the
// exit code must be 0, 1 or 2, no exception may escape, a code of 1 comes
// with one rule message and 2 with a usage message, and JSON output is
// well-formed.
//
// The words of the command line (subcommand and option names) are read from
// the program's own help at start-up, so that every command the program has
// is reachable: an argument that starts with the byte 0x01 has its first two
// bytes replaced by word number (second byte modulo the number of words).
// Values that decide how much work a command does are capped before the
// call, so that every input finishes quickly.

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli.hpp"
#include "fuzz_support.hpp"
#include "pachisim/parameters.hpp"

namespace {

using pachisim::cli::runCli;

struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

Outcome call(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// Subcommand and option names listed in a help text: indented entries whose
// first word is an option ("-h,--help", "--days TEXT=1000") or, below
// "Subcommands:", a command name.
void collectWords(const std::string& help, std::set<std::string>& options, std::vector<std::string>& commands) {
    std::istringstream lines(help);
    std::string line;
    bool inSubcommands = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ') {
            inSubcommands = line.rfind("Subcommands", 0) == 0;
            continue;
        }
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        const std::string first = line.substr(2, line.find(' ', 2) - 2);
        if (first[0] == '-') {
            std::istringstream names(first);
            std::string name;
            while (std::getline(names, name, ','))
                if (name.rfind("-", 0) == 0) options.insert(name);
        } else if (inSubcommands) {
            commands.push_back(first);
        }
    }
}

// The words of the command line and the options of each subcommand.
struct Vocabulary {
    std::vector<std::string> words;
    std::map<std::string, std::set<std::string>> optionsOf;
};

Vocabulary discoverVocabulary() {
    Vocabulary v;
    std::set<std::string> all;
    std::vector<std::string> commands;
    collectWords(call({"--help"}).out, all, commands);
    for (const std::string& command : commands) {
        std::vector<std::string> nested;  // subcommands of subcommands are not followed
        collectWords(call({command, "--help"}).out, v.optionsOf[command], nested);
        all.insert(command);
        all.insert(v.optionsOf[command].begin(), v.optionsOf[command].end());
    }
    v.words.assign(all.begin(), all.end());
    return v;
}

const Vocabulary& vocabulary() {
    static const Vocabulary discovered = discoverVocabulary();
    return discovered;
}

// An option whose value multiplies the work of a command, and the largest
// value the fuzzer may pass; larger ones become `replacement`.
struct WorkCap {
    std::string_view option;
    bool integer;  // read by the integer rule, else by the decimal rule
    double limit;
    std::string_view replacement;
};
constexpr WorkCap kWorkCaps[] = {
    {"--days", true, 3, "3"},
    {"--play-hours", false, 2, "2"},
    {"--runs", true, 2, "2"},
};

// Keeps `value` if it reads as at most the cap and is no list or range.
std::string cappedValue(const WorkCap& cap, const std::string& value) {
    if (value.find_first_of(",:;") != std::string::npos) return std::string(cap.replacement);
    const double read = cap.integer ? pachisim::parseIntegerText(value) : pachisim::parseDecimalText(value);
    return read <= cap.limit ? value : std::string(cap.replacement);
}

const WorkCap* capOf(std::string_view option) {
    for (const WorkCap& cap : kWorkCaps)
        if (cap.option == option) return &cap;
    return nullptr;
}

bool mentions(const std::vector<std::string>& args, std::string_view option) {
    return std::any_of(args.begin(), args.end(), [&](const std::string& arg) {
        return arg == option || (arg.size() > option.size() && arg.compare(0, option.size(), option) == 0 &&
                                 arg[option.size()] == '=');
    });
}

// Expands word tokens and caps the work values, in both "--opt=v" and
// "--opt v" forms (a value that looks like an option is capped both ways).
// A capped option that the named command has but the arguments lack is
// given its small value, since its default may be large.
std::vector<std::string> prepare(std::vector<std::string> args) {
    const Vocabulary& v = vocabulary();
    for (std::string& arg : args) {
        if (arg.size() >= 2 && arg[0] == '\x01' && !v.words.empty())
            arg = v.words[static_cast<unsigned char>(arg[1]) % v.words.size()] + arg.substr(2);
    }
    const auto command = std::find_if(args.begin(), args.end(),
                                      [&](const std::string& arg) { return v.optionsOf.count(arg) != 0; });
    if (command != args.end()) {
        const auto& options = v.optionsOf.at(*command);
        std::vector<std::string> added;
        for (const WorkCap& cap : kWorkCaps) {
            const std::string option(cap.option);
            if (options.count(option) && !mentions(args, option))
                added.push_back(option + "=" + std::string(cap.replacement));
        }
        args.insert(command + 1, added.begin(), added.end());
    }
    const WorkCap* pending = nullptr;
    for (std::string& arg : args) {
        if (pending) arg = cappedValue(*pending, arg);
        pending = capOf(arg);
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos) {
            if (const WorkCap* cap = capOf(std::string_view(arg).substr(0, equals)))
                arg = arg.substr(0, equals + 1) + cappedValue(*cap, arg.substr(equals + 1));
        }
    }
    return args;
}

bool isRuleMessageLine(const std::string& err) {
    for (int i = 0; i < 8; ++i)
        if (err == std::string(pachisim::ruleMessage(i)) + "\n") return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vocabulary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = pachisim::fuzz::asText(data, size);
    const std::vector<std::string> args = prepare(pachisim::fuzz::splitAtNul(input));
    Outcome o;
    try {
        o = call(args);
    } catch (const std::exception& e) {
        pachisim::fuzz::fail(std::string("exception escaped runCli: ") + e.what(), input);
    } catch (...) {
        pachisim::fuzz::fail("unknown exception escaped runCli", input);
    }
    switch (o.code) {
        case 0:
            // What looks like a JSON document must be one.
            if (!o.out.empty() && o.out[0] == '{' && !nlohmann::json::accept(o.out))
                pachisim::fuzz::fail("output is not well-formed JSON", input);
            break;
        case 1:
            if (!o.out.empty() || !isRuleMessageLine(o.err))
                pachisim::fuzz::fail("exit 1 without exactly one rule message", input);
            break;
        case 2:
            if (!o.out.empty() || o.err.rfind("pachisim: ", 0) != 0)
                pachisim::fuzz::fail("exit 2 without a usage message", input);
            break;
        default: pachisim::fuzz::fail("exit code other than 0, 1 or 2", input);
    }
    return 0;
}
