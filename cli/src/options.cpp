// The options the commands share, how their values are read, and how their
// errors are reported.

#include "options.hpp"

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include "machines.hpp"

#include <chrono>
#include <utility>
#include <limits>
#include <ostream>

#include "pachisim/fields.hpp"
#include "pachisim/render/answer.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/text.hpp"

namespace pachisim::cli {
namespace {

// The text of the rest after the rule's number, when it has more than white space.
bool restMatters(std::string_view rest) {
    // An empty rest and one of white space alone both give npos, so "2 " counts as read whole
    // while "2,5" leaves ",5", which matters.
    return rest.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

}  // namespace

namespace {

// The arguments of a message as it echoes them (render::shownText).
std::vector<std::string> shownArguments(const std::vector<std::string>& arguments) {
    // Works on a copy: the constructor below uses it for the English what(), while the error keeps
    // its arguments as they were given.
    std::vector<std::string> shown;
    shown.reserve(arguments.size());
    for (const std::string& a : arguments) shown.push_back(render::shownText(a));
    return shown;
}

}  // namespace

// The key stays empty here, and that is how text() knows to take the message from what().
UsageError::UsageError(const std::string& message) : std::runtime_error(render::shownText(message)) {}

// The base class is initialized before the members, so the message is built from the key and
// arguments before they are moved from.
UsageError::UsageError(std::string messageKey, std::vector<std::string> messageArguments)
    : std::runtime_error(render::message(render::Language::English, messageKey, shownArguments(messageArguments))),
      key(std::move(messageKey)),
      arguments(std::move(messageArguments)) {}

// Three cases: a text as it stands, a catalogue message with its own arguments, and a catalogue
// message that ends in a nested one.
std::string UsageError::text(render::Language language) const {
    // A form's rule message in the text (--vary=... breaks the rule of its field: ...) gets its reading.
    if (key.empty()) return render::withRuleReadings(what(), language);
    if (nestedKey.empty()) return render::usageText(language, key, arguments);
    // The nested message is rendered in the same language first and then goes in as the last
    // argument, so the outer message must have its place for it after all the others.
    std::vector<std::string> all = render::usageArguments(language, key, arguments);
    all.push_back(render::message(language, nestedKey, nestedArguments));
    return render::withRuleReadings(render::message(language, key, all), language);
}

void addParameterOptions(DeclaredCommand command, ParameterTexts& texts) {
    addMachineOption(command, texts.machine);
    // The index ties the parts together: condition i has its field in conditionFields[i] and its
    // text in texts.texts[i], so both must keep the same order.
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const ConditionField& field = conditionFields[i];
        command.text("--" + std::string(field.option), texts.texts[i], "help.condition." + std::string(field.option))
            .typeName("TEXT")
            .defaultText(std::string(field.defaultText))
            .group("help.group.parameters");
        // Only the exchange rate goes on past this line, which declares --balls-per-100-yen once,
        // right after --exchange-rate in the same help group.
        if (i != indexOf(Condition::ExchangeRate)) continue;
        // The exchange rate as players say it: N balls for 100 yen, the rate 100 / N.
        command
            .action(
                "--" + std::string(kBallsPer100Yen),
                [command, i](const std::string& text) {
                    // The action runs while arguments are parsed, after this function has
                    // returned, so the command and the index are captured by value. The second
                    // argument says whether --exchange-rate was given too.
                    const auto rate = analysis::ballsPer100YenRate(
                        text, command.given("--" + std::string(conditionFields[i].option)).has_value());
                    if (!rate) throw UsageError(rate.error().key, rate.error().arguments);
                },
                "help.condition.balls-per-100-yen")
            .typeName("N")
            .group("help.group.parameters");
    }
}

// Works from the text given on the command line, so without --exchange-rate there is no hint. A
// value of 28 gives a hint with 28 and 100 / 28, shown as 3.57.
std::string exchangeRateHint(const DeclaredCommand& command, render::Language language) {
    const auto given = command.given("--" + std::string(conditionFields[indexOf(Condition::ExchangeRate)].option));
    if (!given) return {};
    const double read = parseDecimalText(*given);
    // Written as a negated comparison so that NaN, which compares false with everything, is turned
    // away together with the values that are too small.
    if (!(read >= analysis::leastBallsPer100Yen) || !std::isfinite(read)) return {};
    return "pachisim: " +
           render::message(language, "hint.ballsPer100Yen",
                           {render::readableNumber(read), render::formatFixed(100.0 / read, 2)}) +
           '\n';
}

namespace {

// The value of whole-number option `option`, or the usage error that says why not.
std::int64_t wholeNumberValue(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max) {
    // The option comes with its leading dashes and substr(2) takes them off, so "--seed" is looked
    // up as "seed". Every caller must pass the name with both dashes.
    const auto value = analysis::wholeNumberOption(std::string_view(option).substr(2), text, min, max);
    if (!value) throw UsageError(value.error().key, value.error().arguments);
    return *value;
}

constexpr std::int64_t kMaxSeed = analysis::maxSeed;

}  // namespace

// The check only refuses a bad seed and drops the number it read. The text itself is kept, so that
// an empty one can still mean "not given" when seedOrClock reads it.
void addSeedOption(DeclaredCommand command, std::string& seedText, std::string_view what) {
    command.text("--seed", seedText, std::string(what))
        .typeName("N:0.." + std::to_string(kMaxSeed))
        .check([](const std::string& text) { wholeNumberValue("--seed", text, 0, kMaxSeed); });
}

void addFormatOption(DeclaredCommand command, std::string& format, std::vector<std::string> choices) {
    // The list of choices must not be empty, as its first entry becomes the value used when the
    // option is not given.
    format = choices.front();
    std::string names, list;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        // No separator goes before the first choice: text, csv and json become "text|csv|json" for
        // the help and "text, csv, json" for the error message.
        names += (k ? "|" : "") + choices[k];
        list += (k ? ", " : "") + choices[k];
    }
    command.text("--format", format, "help.format")
        .typeName(names)
        .defaultText(choices.front())
        .check([choices, list](const std::string& text) {
            // The comparison is exact, so "CSV" is refused where "csv" is a choice. The choices
            // and the list are captured by value because the check outlives this call.
            for (const std::string& choice : choices)
                if (text == choice) return;
            throw UsageError("error.notAChoice", {"--format", text, list});
        });
}

namespace {

// Option --`name`, a whole number from `min` to `max` read by the one rule,
// handed to `keep` with its text once read.
template <class Keep>
void declareWholeNumber(DeclaredCommand command, const std::string& name, std::int64_t min, std::int64_t max,
                        const std::string& help, const std::string& defaultText, Keep keep) {
    const std::string option = "--" + name;
    DeclaredOption added =
        command
            .action(
                option,
                [keep, option, min, max](const std::string& text) {
                    // wholeNumberValue throws on a refused text, so keep runs only for a number
                    // within the range and the target is otherwise left as it was.
                    keep(wholeNumberValue(option, text, min, max), text);
                },
                help)
            .typeName("N:" + std::to_string(min) + ".." + std::to_string(max));
    if (!defaultText.empty()) added.defaultText(defaultText);
}

}  // namespace

// The default text is only shown in the help. Without the option, the variable keeps what the
// caller put there, and it is held by reference, so it must live until parsing is over.
void addWholeNumberOption(DeclaredCommand command, const std::string& name, std::int64_t& value, std::int64_t min,
                          std::int64_t max, const std::string& help, const std::string& defaultText) {
    declareWholeNumber(command, name, min, max, help, defaultText,
                       [&value](std::int64_t read, const std::string&) { value = read; });
}

void addWholeNumberTextOption(DeclaredCommand command, const std::string& name, std::string& text, std::int64_t min,
                              std::int64_t max, const std::string& help, const std::string& defaultText) {
    // The number is read only to refuse a bad one; what is stored is the text, under the same
    // lifetime rule as above.
    declareWholeNumber(command, name, min, max, help, defaultText,
                       [&text](std::int64_t, const std::string& given) { text = given; });
}

void addThreadsOption(DeclaredCommand command, std::int64_t& threads) {
    // The range starts at 1, so the 0 that stands for all cores cannot be typed; it comes only
    // from a variable left at its initial value.
    addWholeNumberOption(command, "threads", threads, 1, kMaxThreads, "help.threads");
}

namespace {

bool endsInSvg(std::string_view name) {
    // Without this, the subtraction below would wrap around for a shorter name and substr would
    // throw.
    if (name.size() < 4) return false;
    const std::string_view end = name.substr(name.size() - 4);
    // Case is ignored, so "plot.SVG" passes. The cast to unsigned char is needed because tolower
    // is undefined for negative values other than EOF.
    for (std::size_t k = 0; k < 4; ++k)
        if (std::tolower(static_cast<unsigned char>(end[k])) != ".svg"[k]) return false;
    return true;
}

// A path that is no file to name: a name under /dev/ (/dev/stdout, which
// is a file when standard output goes to one), an existing FIFO, character
// device or directory, or a name that ends in / (the last two are refused
// later, with their reason).
bool isNoFileName(const std::string& path) {
    // back() needs a path that is not empty, which the caller makes sure of. rfind from position 0
    // tests for the prefix only, not for /dev/ further along.
    if (path.back() == '/' || path.rfind("/dev/", 0) == 0) return true;
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as one. A path that does not
    // exist yet gives false and must then end in .svg.
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISDIR(st.st_mode));
}

}  // namespace

void addPrecisionOption(DeclaredCommand command, std::string& given, std::string_view what) {
    command.text("--precision", given, std::string(what))
        .typeName("HALF-WIDTH")
        .check([](const std::string& text) {
            // Only the outcome matters here: the parsed number is dropped and the text is stored
            // for the request.
            const auto parsed = analysis::readPrecision(text);
            if (!parsed) throw UsageError(parsed.error().key, parsed.error().arguments);
        });
}

void addPlotOption(DeclaredCommand command, std::string& path, std::string_view what) {
    command.text("--plot", path, std::string(what))
        .typeName("FILE.svg")
        .check([](const std::string& text) {
            // This has to come first, since isNoFileName looks at the last character of the path.
            if (text.empty()) throw UsageError("error.emptyFileName", {"--plot"});
            // The plots are SVG: a file named otherwise (out.png) would hold SVG under a wrong name.
            if (!endsInSvg(text) && !isNoFileName(text)) throw UsageError("error.plot.notSvg", {text});
        });
}

std::uint32_t seedOrClock(const std::string& seedText) {
    // The test is whether a seed was read, not its value, so a given 0 is used as the seed and
    // does not fall through to the clock.
    if (const auto seed = parseSeedText(seedText)) return *seed;
    // Like the window's counter: milliseconds since an arbitrary start, 32 bits.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // The cast keeps the low 32 bits, so the counter wraps after 4294967296 ms, about 49.7 days:
    // 4294967301 ms gives seed 5.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

RuleError::RuleError(int brokenRule, const std::string& message) : std::runtime_error(message), rule(brokenRule) {}

std::string RuleError::text(render::Language language) const {
    // A rule number outside the condition fields has no option to name, so the message given to
    // the constructor is used. The test for negative numbers must precede the cast.
    if (rule < 0 || static_cast<std::size_t>(rule) >= conditionCount) return what();
    return "--" + std::string(conditionFields[static_cast<std::size_t>(rule)].option) + ": " +
           render::ruleText(rule, language);
}

int reportError(const analysis::Error& error, std::ostream&) {
    // The broken rule is tested first, as it has its own exit code; of the rest, an error without
    // a key is reported by its plain message. Each path throws, so no caller gets a value back.
    if (error.kind == analysis::ErrorKind::BrokenRule) throw RuleError(error.rule, error.message);
    if (error.key.empty()) throw UsageError(error.message);
    throw UsageError(error.key, error.arguments);
}

std::string partlyReadWarning(std::string_view option, std::size_t condition, const std::string& text,
                              render::Language language) {
    // The decimal conditions come first in field order, so the index alone tells which of the two
    // number rules reads the text.
    const bool decimal = condition < decimalConditionCount;
    const std::size_t length = decimal ? decimalPrefixLength(text) : integerPrefixLength(text);
    const std::string_view rest = std::string_view(text).substr(length);
    // This comes before the test for a missing number, so an empty or blank text gives no warning
    // at all.
    if (!restMatters(rest)) return {};
    const std::string name(option);
    // Nothing was read although there is text, as with "abc", so there is no value to show and the
    // message differs.
    if (length == 0)
        return "pachisim: " + render::message(language, "warning.noNumber", {name, render::shownText(text)}) + '\n';
    // For a decimal condition given as "2,5" the prefix has length 1, the value shown is 2 and the
    // rest shown is ",5".
    const std::string read =
        decimal ? render::readableNumber(parseDecimalText(text)) : std::to_string(parseIntegerText(text));
    return "pachisim: " +
           render::message(language, "warning.partlyRead", {name, render::shownText(text), read, render::shownText(rest)}) +
           '\n';
}

// Goes through the conditions in field order, whatever their order on the command line. Those not
// given are skipped, so a default never causes a warning.
std::string partlyReadWarnings(const DeclaredCommand& command, render::Language language) {
    std::string warnings;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const std::string option = "--" + std::string(conditionFields[i].option);
        const auto given = command.given(option);
        if (!given) continue;
        warnings += partlyReadWarning(option, i, *given, language);
    }
    return warnings;
}

}  // namespace pachisim::cli
