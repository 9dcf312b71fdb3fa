// Shared option handling, validation and formatting of the commands.

#include "common.hpp"

#include <charconv>
#include <chrono>
#include <cmath>
#include <ostream>

namespace pachisim::cli {
namespace {

// The index in this array is the field number everywhere: kOptionHelp, kParameterLabels, the texts
// of ParameterTexts and the values of writeParametersText use the same order. Index 2, for
// instance, is "balls-per-round" here and "大当出玉" in the labels, so a reordering has to be made in
// all of them together.
constexpr std::array<std::string_view, 8> kOptionNames = {
    "exchange-rate", "spin-rate", "balls-per-round", "support-delta",
    "play-hours",    "saved-balls", "carry-over",    "days",
};

// These ranges are only prose for the help; validatedParameters leaves the real limits to
// validateRunParameters, so a changed limit needs a change here too.
constexpr std::array<std::string_view, 8> kOptionHelp = {
    "yen value of one ball, more than 0 and at most 4",
    "spins that 1000 yen of balls buy, more than 15",
    "balls paid per jackpot round, 0 to 200",
    "balls gained (lost if negative) per supported spin, -10 to 10",
    "hours played a day, more than 0 and at most 20",
    "saved balls each day may use before cash, 0 or more",
    "1: a chain running at closing is played out; 0: it is cut",
    "number of days, 1 to 1000",
};

constexpr std::array<FieldLabels, 8> kParameterLabels = {{
    {"換金率", "円"}, {"回転率", "回／千円"}, {"大当出玉", "玉／１Ｒ"}, {"時短増減", "玉／回転"},
    {"打つ時間", "時間"}, {"貯玉", "玉使用"}, {"持ち越し", "０:無 １:有"}, {"日数", "日"},
}};

// Same order as the figures in writeResultsText. The longest name, "最大連チャン", takes 12 columns and
// so fits the 14 that the tables give a name.
constexpr std::array<FieldLabels, 6> kResultLabels = {{
    {"最大連チャン", "回"}, {"平均出玉", "玉"}, {"最高勝ち額", "円"},
    {"平均投資", "円"}, {"最大投資", "円"}, {"平均収支", "円"},
}};

// Decodes one UTF-8 sequence at `i`; malformed bytes count as one character.
char32_t decodeAt(std::string_view text, std::size_t& i) {
    // Plain char may be signed; without the cast a byte such as 0xE5 could turn negative and upset
    // the comparisons and shifts below.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // The high bits of the first byte tell the length: 0xE5 >> 4 is 0xe, so three bytes. A
    // continuation byte (0x80 to 0xbf) matches no case and gives 0.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    // A bad first byte or a sequence cut off by the end of the text uses up one byte, so the
    // caller's loop still moves on and nothing is read past the end. The replacement character
    // counts as one column in isWide.
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xfffd;
    }
    // The mask drops the length bits: for three bytes 0x7f >> 3 is 0x0f. Each further byte adds
    // six bits, so E5 86 86 gives 5, then 0x146, then 0x5186, which is 円.
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int k = 1; k < length; ++k) c = (c << 6) | (byte(i + static_cast<std::size_t>(k)) & 0x3f);
    i += static_cast<std::size_t>(length);
    return c;
}

bool isWide(char32_t c) {
    // The range from 0xff00 stops at 0xff60 because the half-width katakana that follow take a
    // single column.
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

}  // namespace

const std::array<std::string_view, 8>& parameterOptionNames() { return kOptionNames; }
const std::array<FieldLabels, 8>& parameterLabels() { return kParameterLabels; }
const std::array<FieldLabels, 6>& resultLabels() { return kResultLabels; }

void addParameterOptions(CLI::App& command, ParameterTexts& texts) {
    const ParameterTexts defaults = defaultParameterTexts();
    for (std::size_t i = 0; i < kOptionNames.size(); ++i) {
        // The option writes into this string by reference, so `texts` has to outlive the parsing.
        // It is filled beforehand because an option that is not given leaves it untouched;
        // default_str only sets what the help shows.
        texts.texts[i] = defaults.texts[i];
        command.add_option("--" + std::string(kOptionNames[i]), texts.texts[i], std::string(kOptionHelp[i]))
            ->type_name("TEXT")
            ->default_str(defaults.texts[i])
            ->group("Parameters (read exactly as the form reads its fields)");
    }
}

std::optional<std::uint32_t> parseSeedText(std::string_view text) {
    // 4294967295 has ten digits, and even 9999999999 fits 64 bits, so the loop cannot overflow and
    // one range check at the end is enough. Leading zeros count towards the ten.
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
                // CLI11 takes an empty string from a validator as acceptance and any other text as
                // the error message.
                return parseSeedText(text) ? std::string() : "must be a whole number from 0 to 4294967295";
            },
            "0..4294967295"));
}

void addFormatOption(CLI::App& command, std::string& format, std::vector<std::string> choices) {
    // `choices` must not be empty. Its first entry is copied here and for the help before the list
    // is moved into the check at the end of the chain.
    format = choices.front();
    command.add_option("--format", format, "output format")
        ->type_name("FORMAT")
        ->default_str(choices.front())
        ->check(CLI::IsMember(std::move(choices)));
}

std::uint32_t seedOrClock(const std::string& seedText) {
    // An empty text, meaning no --seed, fails to parse and so falls through to the clock.
    if (const auto seed = parseSeedText(seedText)) return *seed;
    // Like the window's counter: milliseconds since an arbitrary start, 32 bits.
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // Only the low 32 bits are kept, so the counter starts again from 0 after 2^32 ms, about 49.7
    // days.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

std::optional<RunParameters> validatedParameters(const ParameterTexts& texts, std::ostream& err) {
    const RunParameters parameters = parseRunParameters(texts);
    // Parsing reports no failure of its own; this check alone decides whether the values are
    // accepted, and an empty result means the message has already been written.
    if (const auto message = validateRunParameters(parameters)) {
        err << *message << '\n';
        return std::nullopt;
    }
    return parameters;
}

std::string formatNumber(double value) {
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back exactly, at
    // most 24 characters for a double. It adds no terminating zero, hence the string is built up
    // to result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, int decimals) {
    if (std::isinf(value)) return formatNumber(value);
    // The largest double has 309 digits before the point; with sign and point that leaves room for
    // 89 decimals.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    // A small negative value can round to zero: -0.04 with one decimal gives "-0.0", which holds
    // nothing but '-', '0' and '.', so the sign goes. "-0.5" keeps its sign because of the 5.
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return text;
}

void addPlotOption(CLI::App& command, std::string& path, std::string_view what) {
    command.add_option("--plot", path, std::string(what) + " (an SVG picture; replaced whole, never half-written)")
        ->type_name("FILE.svg");
}

nlohmann::ordered_json jsonNumber(double value) {
    // JSON has no number for infinity, and the library would write null, losing the sign.
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

nlohmann::ordered_json parametersJson(const RunParameters& p) {
    return nlohmann::ordered_json{
        {"exchangeRate", jsonNumber(p.exchangeRate)},
        {"spinRate", jsonNumber(p.spinRate)},
        {"ballsPerRound", jsonNumber(p.ballsPerRound)},
        {"supportBallDelta", jsonNumber(p.supportBallDelta)},
        {"playHours", jsonNumber(p.playHours)},
        {"savedBalls", jsonNumber(p.savedBalls)},
        {"carryOver", p.carryOver},
        {"dayCount", p.dayCount},
    };
}

nlohmann::ordered_json resultsJson(const RunResults& r) {
    return nlohmann::ordered_json{
        {"longestChain", r.longestChain},   {"averagePayout", r.averagePayout},
        {"bestWin", r.bestWin},             {"averageInvestment", r.averageInvestment},
        {"maxInvestment", r.maxInvestment}, {"averageNetGain", r.averageNetGain},
    };
}

std::size_t displayWidth(std::string_view text) {
    std::size_t width = 0;
    // decodeAt moves `i` on, so the loop has no step of its own. "回転率" is nine bytes but three
    // wide characters, hence 6 columns.
    for (std::size_t i = 0; i < text.size();) width += isWide(decodeAt(text, i)) ? 2 : 1;
    return width;
}

std::string padRight(std::string_view text, std::size_t width) {
    std::string padded(text);
    // Padding counts columns, not bytes: "換金率" takes 6, so a width of 14 adds 8 spaces. A text
    // that is already too wide is returned uncut.
    for (std::size_t w = displayWidth(text); w < width; ++w) padded += ' ';
    return padded;
}

std::string padLeft(std::string_view text, std::size_t width) {
    const std::size_t w = displayWidth(text);
    // The comparison guards the unsigned subtraction, which would wrap to a huge count for a text
    // wider than `width`.
    return std::string(w < width ? width - w : 0, ' ') + std::string(text);
}

void writeParametersText(std::ostream& out, const RunParameters& p, int variedField) {
    const std::string values[8] = {
        formatNumber(p.exchangeRate), formatNumber(p.spinRate),  formatNumber(p.ballsPerRound),
        formatNumber(p.supportBallDelta), formatNumber(p.playHours), formatNumber(p.savedBalls),
        std::to_string(p.carryOver), std::to_string(p.dayCount),
    };
    for (std::size_t i = 0; i < 8; ++i) {
        // The default -1 equals no index, so every row then shows its value.
        const std::string value = static_cast<int>(i) == variedField ? std::string("varied") : values[i];
        out << "  " << padRight(kParameterLabels[i].name, 14) << padLeft(value, 8) << ' '
            << kParameterLabels[i].unit << '\n';
    }
}

void writeRunHeading(std::ostream& out, const RunParameters& parameters, std::uint32_t seed) {
    // The seed is always shown, since it may have come from the clock and the run could not be
    // repeated without it.
    out << "ミラクシオ: " << parameters.dayCount << (parameters.dayCount == 1 ? " day" : " days") << ", seed "
        << seed << " (repeat with --seed=" << seed << ")\n\n";
    out << "Parameters\n";
    writeParametersText(out, parameters);
}

void writeResultsText(std::ostream& out, const RunResults& r) {
    // The order must follow kResultLabels, as the loop pairs figure and label by index alone.
    const std::int32_t figures[6] = {r.longestChain,      r.averagePayout, r.bestWin,
                                     r.averageInvestment, r.maxInvestment, r.averageNetGain};
    for (std::size_t i = 0; i < 6; ++i) {
        out << "  " << padRight(kResultLabels[i].name, 14) << padLeft(std::to_string(figures[i]), 8) << ' '
            << kResultLabels[i].unit << '\n';
    }
}

}  // namespace pachisim::cli
