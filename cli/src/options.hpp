// What the commands share: exit codes, the condition options with their
// defaults, the seed, the format and plot options, and the report of an
// analysis error.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pachisim/analysis/outcome.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"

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

// Where a command writes, and how.
struct Io {
    std::ostream& out;
    std::ostream& err;
    render::Language language = render::Language::English;  // of the texts a person reads
    bool errIsTerminal = false;  // long commands show a progress bar on a terminal
};

// A subcommand and what runs it once its arguments are parsed.
struct Command {
    CLI::App* app = nullptr;
    std::function<int(const Io& io)> execute;
};

// The eight condition options, each filling one text of `texts`.
void addParameterOptions(CLI::App& command, ParameterTexts& texts);

// --seed=N, a decimal 0 to 4294967295; empty text when not given.
void addSeedOption(CLI::App& command, std::string& seedText, std::string_view what);

// --format with the given choices; the first is the default.
void addFormatOption(CLI::App& command, std::string& format, std::vector<std::string> choices);

// A whole-number option --NAME=N from `min` to `max`, shown with `defaultText`
// (empty: no default shown).
void addWholeNumberOption(CLI::App& command, const std::string& name, std::int64_t& value, std::int64_t min,
                          std::int64_t max, const std::string& help, const std::string& defaultText = "");

// --threads=N, 1 to kMaxThreads; 0 (the default) means all cores.
inline constexpr std::int64_t kMaxThreads = 1024;
void addThreadsOption(CLI::App& command, std::int64_t& threads);

// --plot=FILE.svg, checked up front and written whole or not at all.
void addPlotOption(CLI::App& command, std::string& path, std::string_view what);

// A seed text of decimal digits only that fits 32 bits, or none.
std::optional<std::uint32_t> parseSeedText(std::string_view text);

// The seed from the text, or the current 32-bit millisecond counter.
std::uint32_t seedOrClock(const std::string& seedText);

// Reports an analysis error: a broken rule's message on `err` (exit code
// 1); a usage error is thrown as UsageError (exit code 2).
int reportError(const analysis::Error& error, std::ostream& err);

}  // namespace pachisim::cli
