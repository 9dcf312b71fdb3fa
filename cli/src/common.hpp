// Pieces the commands share: the parameter options with their defaults,
// the seed, validation with its message, and number and table formatting.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadParameter = 1;
inline constexpr int kExitUsage = 2;

// A usage error found after parsing (a bad grid, a path that cannot be
// written); reported like a parse error, with exit code 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A subcommand and what runs it once its arguments are parsed.
struct Command {
    CLI::App* app = nullptr;
    std::function<int(std::ostream& out, std::ostream& err)> execute;
};

// The eight parameter options, each filling one text of `texts`.
void addParameterOptions(CLI::App& command, ParameterTexts& texts);

// The option names in field order ("exchange-rate", ... "days").
const std::array<std::string_view, 8>& parameterOptionNames();

// --seed=N, a decimal 0 to 4294967295; empty text when not given.
void addSeedOption(CLI::App& command, std::string& seedText, std::string_view what);

// --format with the given choices; the first is the default.
void addFormatOption(CLI::App& command, std::string& format, std::vector<std::string> choices);

// A seed text of decimal digits only that fits 32 bits, or none.
std::optional<std::uint32_t> parseSeedText(std::string_view text);

// The seed from the text, or the current 32-bit millisecond counter.
std::uint32_t seedOrClock(const std::string& seedText);

// Parses and validates; on a broken rule writes its message to `err`.
std::optional<RunParameters> validatedParameters(const ParameterTexts& texts, std::ostream& err);

// Shortest text that reads back as `value`; "inf" and "-inf" for infinities.
std::string formatNumber(double value);

// `value` rounded to `decimals` decimals for reading ("-0" shows as "0").
std::string formatFixed(double value, int decimals);

// --plot=FILE.svg, checked up front and written whole or not at all.
void addPlotOption(CLI::App& command, std::string& path, std::string_view what);

// A double as JSON: a number, or the string "Infinity"/"-Infinity".
nlohmann::ordered_json jsonNumber(double value);

nlohmann::ordered_json parametersJson(const RunParameters& parameters);
nlohmann::ordered_json resultsJson(const RunResults& results);

// Columns a UTF-8 text takes in a terminal (East Asian wide characters take two).
std::size_t displayWidth(std::string_view text);

// `text` padded with spaces to `width` columns, on the right or the left.
std::string padRight(std::string_view text, std::size_t width);
std::string padLeft(std::string_view text, std::size_t width);

// The parameter block of the text formats: label, value, unit; the field
// `variedField` (0-7), if any, shows "varied" in place of its value.
void writeParametersText(std::ostream& out, const RunParameters& parameters, int variedField = -1);

// The heading of a one-run text output: days, seed, and the parameter block.
void writeRunHeading(std::ostream& out, const RunParameters& parameters, std::uint32_t seed);

// The six figures with the form's labels and units.
void writeResultsText(std::ostream& out, const RunResults& results);

// The name label and unit label of each parameter and each figure.
struct FieldLabels {
    std::string_view name;
    std::string_view unit;
};
const std::array<FieldLabels, 8>& parameterLabels();
const std::array<FieldLabels, 6>& resultLabels();

}  // namespace pachisim::cli
