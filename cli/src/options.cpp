// The options the commands share, and how their errors are reported.

#include "options.hpp"

#include <chrono>
#include <ostream>

#include "pachisim/fields.hpp"

namespace pachisim::cli {
namespace {

// The help of each condition option, in field order.
constexpr std::array<std::string_view, conditionCount> kOptionHelp = {
    "yen value of one ball, more than 0 and at most 4",
    "spins that 1000 yen of balls buy, more than 15",
    "balls paid per jackpot round, 0 to 200",
    "balls gained (lost if negative) per supported spin, -10 to 10",
    "hours played a day, more than 0 and at most 20",
    "saved balls each day may use before cash, 0 or more",
    "1: a chain running at closing is played out; 0: it is cut",
    "number of days, 1 to 1000",
};

}  // namespace

void addParameterOptions(CLI::App& command, ParameterTexts& texts) {
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const ConditionField& field = conditionFields[i];
        texts.texts[i] = std::string(field.defaultText);
        command.add_option("--" + std::string(field.option), texts.texts[i], std::string(kOptionHelp[i]))
            ->type_name("TEXT")
            ->default_str(std::string(field.defaultText))
            ->group("Parameters (read exactly as the form reads its fields)");
    }
}

std::optional<std::uint32_t> parseSeedText(std::string_view text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

void addSeedOption(CLI::App& command, std::string& seedText, std::string_view what) {
    command
        .add_option("--seed", seedText,
                    std::string(what) + "; default: the current millisecond counter, which the output shows")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& text) {
                return parseSeedText(text) ? std::string() : "must be a whole number from 0 to 4294967295";
            },
            "0..4294967295"));
}

void addFormatOption(CLI::App& command, std::string& format, std::vector<std::string> choices) {
    format = choices.front();
    command.add_option("--format", format, "output format")
        ->type_name("FORMAT")
        ->default_str(choices.front())
        ->check(CLI::IsMember(std::move(choices)));
}

void addWholeNumberOption(CLI::App& command, const std::string& name, std::int64_t& value, std::int64_t min,
                          std::int64_t max, const std::string& help, const std::string& defaultText) {
    CLI::Option* option = command.add_option("--" + name, value, help)->type_name("N")->check(CLI::Range(min, max));
    if (!defaultText.empty()) option->default_str(defaultText);
}

void addThreadsOption(CLI::App& command, std::int64_t& threads) {
    addWholeNumberOption(command, "threads", threads, 1, kMaxThreads, "threads that play the runs; default: all cores");
}

void addPlotOption(CLI::App& command, std::string& path, std::string_view what) {
    command.add_option("--plot", path, std::string(what) + " (an SVG picture; replaced whole, never half-written)")
        ->type_name("FILE.svg");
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
        err << error.message << '\n';
        return kExitBadParameter;
    }
    throw UsageError(error.message);
}

}  // namespace pachisim::cli
