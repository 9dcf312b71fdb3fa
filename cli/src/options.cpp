// The options the commands share, how their values are read, and how their
// errors are reported.

#include "options.hpp"

#include <cmath>
#include "machines.hpp"

#include <chrono>
#include <limits>
#include <ostream>

#include "pachisim/fields.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"

namespace pachisim::cli {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text of the rest after the rule's number, when it has more than white space.
bool restMatters(std::string_view rest) {
    return rest.find_first_not_of(" \t\n\v\f\r") != std::string_view::npos;
}

}  // namespace

namespace {

// The arguments of a message as it echoes them (render::shownText).
std::vector<std::string> shownArguments(const std::vector<std::string>& arguments) {
    std::vector<std::string> shown;
    shown.reserve(arguments.size());
    for (const std::string& a : arguments) shown.push_back(render::shownText(a));
    return shown;
}

}  // namespace

UsageError::UsageError(const std::string& message) : std::runtime_error(render::shownText(message)) {}

UsageError::UsageError(std::string messageKey, std::vector<std::string> messageArguments)
    : std::runtime_error(render::message(render::Language::English, messageKey, shownArguments(messageArguments))),
      key(std::move(messageKey)),
      arguments(std::move(messageArguments)) {}

std::string UsageError::text(render::Language language) const {
    if (key.empty()) return what();
    if (nestedKey.empty()) return render::message(language, key, shownArguments(arguments));
    std::vector<std::string> all = shownArguments(arguments);
    all.push_back(render::message(language, nestedKey, nestedArguments));
    return render::message(language, key, all);
}

void addParameterOptions(CLI::App& command, ParameterTexts& texts) {
    addMachineOption(command, texts);
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const ConditionField& field = conditionFields[i];
        texts.texts[i] = std::string(field.defaultText);
        command.add_option("--" + std::string(field.option), texts.texts[i], "help.condition." + std::string(field.option))
            ->type_name("TEXT")
            ->default_str(std::string(field.defaultText))
            ->group("help.group.parameters");
    }
}

WholeNumberReading readWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    if (i == text.size()) return {0, WholeNumberProblem::NotWholeNumber};
    // The magnitude saturates beyond every range an option can have.
    constexpr std::int64_t kCap = std::numeric_limits<std::int64_t>::max() / 10;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDigit(text[i])) return {0, WholeNumberProblem::NotWholeNumber};
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < min || value > max) return {0, WholeNumberProblem::OutOfRange};
    return {value, WholeNumberProblem::None};
}

namespace {

// The value of whole-number option `option`, or the usage error that says why not.
std::int64_t wholeNumberValue(const std::string& option, const std::string& text, std::int64_t min, std::int64_t max) {
    const WholeNumberReading reading = readWholeNumber(text, min, max);
    if (reading.problem == WholeNumberProblem::NotWholeNumber)
        throw UsageError("error.notWholeNumber", {option, text, std::to_string(min), std::to_string(max)});
    if (reading.problem == WholeNumberProblem::OutOfRange)
        throw UsageError("error.outOfRange", {option, text, std::to_string(min), std::to_string(max)});
    return reading.value;
}

constexpr std::int64_t kMaxSeed = 0xffffffff;

}  // namespace

std::optional<std::uint32_t> parseSeedText(std::string_view text) {
    const WholeNumberReading reading = readWholeNumber(text, 0, kMaxSeed);
    if (reading.problem != WholeNumberProblem::None) return std::nullopt;
    return static_cast<std::uint32_t>(reading.value);
}

void addSeedOption(CLI::App& command, std::string& seedText, std::string_view what) {
    command.add_option("--seed", seedText, std::string(what))
        ->type_name("N:0.." + std::to_string(kMaxSeed))
        ->each([](const std::string& text) { wholeNumberValue("--seed", text, 0, kMaxSeed); });
}

void addFormatOption(CLI::App& command, std::string& format, std::vector<std::string> choices) {
    format = choices.front();
    std::string names, list;
    for (std::size_t k = 0; k < choices.size(); ++k) {
        names += (k ? "|" : "") + choices[k];
        list += (k ? ", " : "") + choices[k];
    }
    command.add_option("--format", format, "help.format")
        ->type_name(names)
        ->default_str(choices.front())
        ->each([choices, list](const std::string& text) {
            for (const std::string& choice : choices)
                if (text == choice) return;
            throw UsageError("error.notAChoice", {"--format", text, list});
        });
}

void addWholeNumberOption(CLI::App& command, const std::string& name, std::int64_t& value, std::int64_t min,
                          std::int64_t max, const std::string& help, const std::string& defaultText) {
    const std::string option = "--" + name;
    CLI::Option* added =
        command
            .add_option_function<std::string>(
                option, [&value, option, min, max](const std::string& text) { value = wholeNumberValue(option, text, min, max); },
                help)
            ->type_name("N:" + std::to_string(min) + ".." + std::to_string(max));
    if (!defaultText.empty()) added->default_str(defaultText);
}

void addThreadsOption(CLI::App& command, std::int64_t& threads) {
    addWholeNumberOption(command, "threads", threads, 1, kMaxThreads, "help.threads");
}

void addPrecisionOption(CLI::App& command, std::string& given, double& value, std::string_view what) {
    command.add_option("--precision", given, std::string(what))
        ->type_name("HALF-WIDTH")
        ->each([&value](const std::string& text) {
            const std::size_t point = text.find('.');
            const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                               text.find_first_of("0123456789") != std::string::npos &&
                               (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
            const double parsed = plain ? parseDecimalText(text) : 0;
            if (!(parsed > 0) || !std::isfinite(parsed)) throw UsageError("error.precision", {text});
            value = parsed;
        });
}

void addPlotOption(CLI::App& command, std::string& path, std::string_view what) {
    command.add_option("--plot", path, std::string(what))
        ->type_name("FILE.svg")
        ->each([](const std::string& text) {
            if (text.empty()) throw UsageError("error.emptyFileName", {"--plot"});
        });
}

std::uint32_t seedOrClock(const std::string& seedText) {
    if (const auto seed = parseSeedText(seedText)) return *seed;
    // Like the window's counter: milliseconds since an arbitrary start, 32 bits.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

int reportError(const analysis::Error& error, std::ostream& err) {
    if (error.kind == analysis::ErrorKind::BrokenRule) {
        err << "pachisim: ";
        if (error.rule >= 0 && static_cast<std::size_t>(error.rule) < conditionCount)
            err << "--" << conditionFields[static_cast<std::size_t>(error.rule)].option << ": ";
        err << error.message << '\n';
        return kExitBadParameter;
    }
    if (error.key.empty()) throw UsageError(error.message);
    throw UsageError(error.key, error.arguments);
}

std::string partlyReadWarning(std::string_view option, std::size_t condition, const std::string& text,
                              render::Language language) {
    const bool decimal = condition < decimalConditionCount;
    const std::size_t length = decimal ? decimalPrefixLength(text) : integerPrefixLength(text);
    const std::string_view rest = std::string_view(text).substr(length);
    if (!restMatters(rest)) return {};
    const std::string name(option);
    if (length == 0)
        return "pachisim: " + render::message(language, "warning.noNumber", {name, render::shownText(text)}) + '\n';
    const std::string read =
        decimal ? render::readableNumber(parseDecimalText(text)) : std::to_string(parseIntegerText(text));
    return "pachisim: " +
           render::message(language, "warning.partlyRead", {name, render::shownText(text), read, render::shownText(rest)}) +
           '\n';
}

std::string partlyReadWarnings(const CLI::App& command, render::Language language) {
    std::string warnings;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const std::string option = "--" + std::string(conditionFields[i].option);
        const CLI::Option* given = command.get_option_no_throw(option);
        if (given == nullptr || given->count() == 0) continue;
        warnings += partlyReadWarning(option, i, given->results().front(), language);
    }
    return warnings;
}

}  // namespace pachisim::cli
