// Fuzz target: the command line of every command. The input is split at
// NUL bytes into arguments for runCli, with output to string streams; the
// exit code must be 0, 1, 2, 3 or 4, no exception may escape, a code of 1
// comes with one rule message (naming its option, after any warnings), 2
// with a usage message, 3 with a failed write (of a plot file: the streams
// never fail) and 4 with one line, and JSON output is well-formed. Whatever
// the input's control bytes and broken UTF-8, stdout, stderr and a plot
// written are lines of printable characters in well-formed UTF-8.
//
// The words of the command line (subcommand and option names) are read from
// the program's own help at start-up, so that every command the program has
// is reachable: an argument that starts with the byte 0x01 has its first two
// bytes replaced by word number (second byte modulo the number of words).
// Before the call, values that decide how much work a command does are
// capped, and file names are sent into a scratch directory, so that every
// input finishes quickly and nothing outside that directory is written.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli.hpp"
#include "fuzz_support.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"

namespace {

using pachisim::cli::runCli;

struct Outcome {
    int code = 0;
    std::string out;
    std::string err;
};

// The texts are English whatever the locale, so that the help reads as expected.
Outcome call(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = runCli(args, out, err, false, pachisim::render::Language::English);
    return {code, out.str(), err.str()};
}

// What a help text lists: each option with the type name shown after it
// ("--days TEXT=1000" gives "TEXT=1000"; flags have none), and below
// "Commands:" the command names.
struct HelpEntries {
    std::map<std::string, std::string> options;
    std::vector<std::string> commands;
};

HelpEntries readHelp(const std::string& help) {
    HelpEntries entries;
    std::istringstream lines(help);
    std::string line;
    bool inSubcommands = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != ' ') {
            inSubcommands = line.rfind("Commands", 0) == 0;
            continue;
        }
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        std::istringstream words(line);
        std::string first, type;
        words >> first >> type;
        if (first[0] == '-') {
            if (!type.empty() && type[0] == '-') type.clear();  // no type; the next word is help text
            std::istringstream names(first);
            std::string name;
            while (std::getline(names, name, ','))
                if (name.rfind("-", 0) == 0) entries.options[name] = type;
        } else if (inSubcommands) {
            entries.commands.push_back(first);
        }
    }
    return entries;
}

// The words of the command line, the options of each subcommand, and the
// options whose value names a file (type FILE..., PATH... or DIR...).
struct Vocabulary {
    std::vector<std::string> words;
    std::map<std::string, std::set<std::string>> optionsOf;
    std::set<std::string> fileOptions;
    std::filesystem::path scratch;  // where file options may write
};

// The scratch directory, kept where it outlives every object for the
// clean-up at exit.
char scratchPath[4096];

void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchPath, ignored);
}

Vocabulary discoverVocabulary() {
    Vocabulary v;
    std::set<std::string> all;
    const auto collect = [&](const HelpEntries& entries, std::set<std::string>* options) {
        for (const auto& [name, type] : entries.options) {
            all.insert(name);
            if (options) options->insert(name);
            if (type.rfind("FILE", 0) == 0 || type.rfind("PATH", 0) == 0 || type.rfind("DIR", 0) == 0)
                v.fileOptions.insert(name);
        }
    };
    const HelpEntries top = readHelp(call({"--help"}).out);
    collect(top, nullptr);
    for (const std::string& command : top.commands) {  // subcommands of subcommands are not followed
        all.insert(command);
        collect(readHelp(call({command, "--help"}).out), &v.optionsOf[command]);
    }
    v.words.assign(all.begin(), all.end());

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pachisim-fuzz-XXXXXX";
    if (pattern.size() >= sizeof scratchPath || ::mkdtemp(pattern.data()) == nullptr)
        pachisim::fuzz::fail("cannot make a scratch directory", pattern);
    v.scratch = pattern;
    pattern.copy(scratchPath, pattern.size());
    std::atexit(removeScratch);
    return v;
}

const Vocabulary& vocabulary() {
    static const Vocabulary discovered = discoverVocabulary();
    return discovered;
}

// Options whose value multiplies the work of a command, the largest value
// the fuzzer may pass, and what replaces a larger one (or a list or range).
// A command that has such an option but is not given it gets `replacement`,
// since its default may be large. `--runs` is the run count of sweep, risk
// and compare, and of measured's break-even sweep (25 spin rates); compare
// needs 2. Nothing else of those commands grows with its input: risk takes
// at most 20 bankrolls, and measured's search for more counting is a
// bisection over at most 100000000 yen.
struct WorkCap {
    std::string_view option;
    bool integer;  // read by the integer rule, else by the decimal rule
    double limit;
    std::string_view replacement;
};
constexpr double kMaxPlayHours = 2;
constexpr WorkCap kWorkCaps[] = {
    {"--days", true, 3, "3"},
    {"--play-hours", false, kMaxPlayHours, "2"},
    {"--runs", true, 2, "2"},
    {"--threads", true, 2, "1"},
};

// The grid option NAME=FROM:TO:STEP: at most this many steps, and for the
// play hours no grid value above their cap.
constexpr std::string_view kGridOption = "--vary";
constexpr double kMaxGridSteps = 3;

const WorkCap* capOf(std::string_view option) {
    for (const WorkCap& cap : kWorkCaps)
        if (cap.option == option) return &cap;
    return nullptr;
}

std::string cappedValue(const WorkCap& cap, const std::string& value) {
    if (value.find_first_of(",:;") != std::string::npos) return std::string(cap.replacement);
    const double read = cap.integer ? pachisim::parseIntegerText(value) : pachisim::parseDecimalText(value);
    return read <= cap.limit ? value : std::string(cap.replacement);
}

std::string cappedGrid(const std::string& value) {
    const std::size_t equals = value.find('=');
    if (equals == std::string::npos) return value;
    const std::string name = value.substr(0, equals);
    std::vector<std::string> parts;
    std::istringstream range(value.substr(equals + 1));
    for (std::string part; std::getline(range, part, ':');) parts.push_back(part);
    if (parts.size() != 3) return value;  // refused as it stands
    const auto read = [](const std::string& text) { return pachisim::parseDecimalText(text); };
    if (name == "play-hours") {  // the grid sets the hours itself
        if (!(read(parts[0]) <= kMaxPlayHours)) parts[0] = "1";
        if (!(read(parts[1]) <= kMaxPlayHours)) parts[1] = "2";
    }
    if (!((read(parts[1]) - read(parts[0])) / read(parts[2]) <= kMaxGridSteps)) parts[1] = parts[0];
    return name + "=" + parts[0] + ":" + parts[1] + ":" + parts[2];
}

// One of a few names inside the scratch directory, picked by the value:
// a new file, a file in a missing directory, the directory itself, nothing.
std::string scratchFile(const std::string& value) {
    const std::filesystem::path& scratch = vocabulary().scratch;
    switch (pachisim::fuzz::inputHash(value) % 4) {
        case 0: return (scratch / "out.svg").string();
        case 1: return (scratch / "missing" / "out.svg").string();
        case 2: return scratch.string();
        default: return "";
    }
}

bool hasRewrite(std::string_view option) {
    return capOf(option) || option == kGridOption || vocabulary().fileOptions.count(std::string(option));
}

std::string rewritten(std::string_view option, const std::string& value) {
    if (const WorkCap* cap = capOf(option)) return cappedValue(*cap, value);
    if (option == kGridOption) return cappedGrid(value);
    if (vocabulary().fileOptions.count(std::string(option))) return scratchFile(value);
    return value;
}

// The value of `option` wherever it is given ("--opt=v" or "--opt v").
std::vector<std::string> valuesOf(const std::vector<std::string>& args, std::string_view option) {
    std::vector<std::string> values;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == option && i + 1 < args.size()) values.push_back(args[i + 1]);
        if (arg.size() > option.size() && arg.substr(0, option.size()) == option && arg[option.size()] == '=')
            values.emplace_back(arg.substr(option.size() + 1));
    }
    return values;
}

bool mentions(const std::vector<std::string>& args, std::string_view option) {
    return std::any_of(args.begin(), args.end(), [&](std::string_view arg) {
        return arg == option || (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                                 arg[option.size()] == '=');
    });
}

// Expands word tokens, gives the named command the capped options it
// lacks (except one that the grid varies), then rewrites every value of a
// rewritten option in both forms (a value that looks like an option is
// rewritten both ways).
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
        std::set<std::string> varied;
        for (const std::string& grid : valuesOf(args, kGridOption)) varied.insert("--" + grid.substr(0, grid.find('=')));
        std::vector<std::string> added;
        for (const WorkCap& cap : kWorkCaps) {
            const std::string option(cap.option);
            if (options.count(option) && !mentions(args, option) && !varied.count(option))
                added.push_back(option + "=" + std::string(cap.replacement));
        }
        args.insert(command + 1, added.begin(), added.end());
    }
    std::string pending;  // an option given without "=", whose value comes next
    for (std::string& arg : args) {
        if (!pending.empty()) arg = rewritten(pending, arg);
        pending = hasRewrite(arg) ? arg : "";
        const std::size_t equals = arg.find('=');
        if (equals != std::string::npos && hasRewrite(std::string_view(arg).substr(0, equals)))
            arg = arg.substr(0, equals + 1) + rewritten(std::string_view(arg).substr(0, equals), arg.substr(equals + 1));
    }
    return args;
}

// "pachisim: " and the start of a warning in either language ("warning: ",
// "注意："), as the catalogue has it before the option.
bool isWarningLine(const std::string& line) {
    for (const auto language : {pachisim::render::Language::English, pachisim::render::Language::Japanese}) {
        for (const char* key : {"warning.partlyRead", "warning.noNumber"}) {
            const std::string_view text = pachisim::render::message(language, key);
            if (line.rfind("pachisim: " + std::string(text.substr(0, text.find("{0}"))), 0) == 0) return true;
        }
    }
    return false;
}

// "pachisim: " and the hint that follows a refused exchange rate of 25 or
// more, in either language.
bool isHintLine(const std::string& line) {
    for (const auto language : {pachisim::render::Language::English, pachisim::render::Language::Japanese}) {
        const std::string_view text = pachisim::render::message(language, "hint.ballsPer100Yen");
        if (line.rfind("pachisim: " + std::string(text.substr(0, text.find("{0}"))), 0) == 0) return true;
    }
    return false;
}

// Exit code 1: warnings of texts read in part, then one line
// "pachisim: --OPTION: " and the message of that option's rule (in English
// followed by its reading), and for the exchange rate perhaps a hint.
bool isRuleMessage(const std::string& err) {
    std::istringstream lines(err);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    if (all.empty() || err.back() != '\n') return false;
    if (all.size() > 1 && isHintLine(all.back())) all.pop_back();
    for (std::size_t k = 0; k + 1 < all.size(); ++k)
        if (!isWarningLine(all[k])) return false;
    for (std::size_t i = 0; i < pachisim::conditionFields.size(); ++i) {
        const std::string line = "pachisim: --" + std::string(pachisim::conditionFields[i].option) + ": " +
                                 std::string(pachisim::ruleMessage(static_cast<int>(i)));
        if (all.back().rfind(line, 0) == 0) return true;
    }
    return false;
}

// Where `text` has a byte that is not a line feed, printable ASCII or part
// of a well-formed UTF-8 character other than a C1 control; npos if none.
std::size_t firstUnplainByte(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || (byte >= 0x20 && byte < 0x7F)) {
            ++i;
            continue;
        }
        char32_t c = 0;
        std::size_t length = byte >= 0xF0 && byte <= 0xF4 ? 4 : byte >= 0xE0 && byte < 0xF0 ? 3 : byte >= 0xC2 && byte < 0xE0 ? 2 : 0;
        if (length == 0 || text.size() - i < length) return i;
        c = byte & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return i;
            c = (c << 6) | (next & 0x3F);
        }
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c <= 0x9F || c == 0xFFFE || c == 0xFFFF)
            return i;
        i += length;
    }
    return std::string_view::npos;
}

void expectPlain(std::string_view what, const std::string& text, std::string_view input) {
    const std::size_t at = firstUnplainByte(text);
    if (at != std::string_view::npos)
        pachisim::fuzz::fail(std::string(what) + " has a control byte or broken UTF-8 at " + std::to_string(at), input);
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
            if (!o.out.empty() || !isRuleMessage(o.err))
                pachisim::fuzz::fail("exit 1 without exactly one rule message", input);
            break;
        case 2:
            if (!o.out.empty() || o.err.rfind("pachisim: ", 0) != 0)
                pachisim::fuzz::fail("exit 2 without a usage message", input);
            break;
        case 3:
            if (o.err.find("pachisim: cannot write ") == std::string::npos)
                pachisim::fuzz::fail("exit 3 without a failed write", input);
            break;
        case 4:  // short of memory: one line
            if (o.err.rfind("pachisim: ", 0) != 0 || o.err.find('\n') + 1 != o.err.size())
                pachisim::fuzz::fail("exit 4 without one line", input);
            break;
        default: pachisim::fuzz::fail("exit code other than 0, 1, 2, 3 or 4", input);
    }
    expectPlain("stdout", o.out, input);
    expectPlain("stderr", o.err, input);
    // A plot written into the scratch directory holds only what XML can.
    const std::filesystem::path plot = vocabulary().scratch / "out.svg";
    std::error_code ignored;
    if (std::filesystem::is_regular_file(plot, ignored)) {
        std::ifstream file(plot, std::ios::binary);
        const std::string svg((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        expectPlain("the plot", svg, input);
        std::filesystem::remove(plot, ignored);
    }
    return 0;
}
