// What the commands share: exit codes, the condition options with their
// defaults, the seed, the format and plot options, and the report of an
// analysis error.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "declare.hpp"
#include "exit_codes.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// The exit codes are in exit_codes.hpp.

// A usage error (a bad option value, a bad grid, a path that cannot be
// written): reported as "pachisim: MESSAGE" with a hint to the help, exit
// code 2. Its message is a catalogue key with arguments, written in the
// language of the output, or a text as it stands; what() is the English.
// Every text it echoes (each argument, a text as it stands) is shown by
// render::shownText, so the message stays one line of plain characters.
struct UsageError : std::runtime_error {
    explicit UsageError(const std::string& message);
    UsageError(std::string key, std::vector<std::string> arguments);

    std::string key;  // empty for a text as it stands
    std::vector<std::string> arguments;
    // A message of its own that ends the arguments, such as the problem
    // of a machine file: its key (none when empty) and arguments.
    std::string nestedKey;
    std::vector<std::string> nestedArguments;

    std::string text(render::Language language) const;
};

// Where a command writes, and how.
struct Io {
    std::ostream& out;
    std::ostream& err;
    render::Language language = render::Language::English;  // of the texts a person reads
    bool errIsTerminal = false;  // long commands show a progress bar on a terminal
    bool plainTerminal = false;  // one that takes no escape sequences (TERM=dumb)
};

// A subcommand and what runs it once its arguments are parsed.
struct Command {
    DeclaredCommand command;
    std::function<int(const Io& io)> execute;
};

// The eight condition options, each keeping its text as given in `texts`,
// --balls-per-100-yen=N, the exchange rate as 100 / N (N 25 or more; not
// together with --exchange-rate), and --machine, whose machine goes to
// texts.machine (machines.hpp). Each value is checked as it is read; the
// request's texts come from analysis::readConditions.
void addParameterOptions(DeclaredCommand command, ParameterTexts& texts);

inline constexpr std::string_view kBallsPer100Yen = "balls-per-100-yen";

using analysis::readBallsPer100Yen;

// After the exchange rate's rule refused a value of 25 or more: the line
// that says it reads like balls per 100 yen and names --balls-per-100-yen;
// empty otherwise.
std::string exchangeRateHint(const DeclaredCommand& command, render::Language language);

// Option descriptions, group names and footers are catalogue keys (the
// help shows them in the language of the output); a text that is not a key
// is shown as it stands.

// --seed=N, a whole number 0 to 4294967295 (readWholeNumber); empty text
// when not given. `what`: its description.
void addSeedOption(DeclaredCommand command, std::string& seedText, std::string_view what);

// --format with the given choices; the first is the default.
void addFormatOption(DeclaredCommand command, std::string& format, std::vector<std::string> choices);

// The one whole-number rule of every count and seed (the registry's).
using analysis::readWholeNumber;
using analysis::WholeNumberProblem;
using analysis::WholeNumberReading;

// A whole-number option --NAME=N from `min` to `max`, read by
// readWholeNumber, shown with `defaultText` (empty: no default shown).
void addWholeNumberOption(DeclaredCommand command, const std::string& name, std::int64_t& value, std::int64_t min,
                          std::int64_t max, const std::string& help, const std::string& defaultText = "");

// The same, keeping the text as given in `text` (the request reads it again by the same rule).
void addWholeNumberTextOption(DeclaredCommand command, const std::string& name, std::string& text, std::int64_t min,
                              std::int64_t max, const std::string& help, const std::string& defaultText = "");

// --threads=N, 1 to kMaxThreads; 0 (the default) means all cores.
inline constexpr std::int64_t kMaxThreads = 1024;
void addThreadsOption(DeclaredCommand command, std::int64_t& threads);

// --precision=HALF-WIDTH, a plain decimal above 0 (digits with at most one
// point, analysis::readPrecision), its text in `text` (the request reads it).
// `what`: its description.
void addPrecisionOption(DeclaredCommand command, std::string& text, std::string_view what);

using analysis::mostRunsThatFit;

// --plot=FILE.svg, checked up front and written whole or not at all.
void addPlotOption(DeclaredCommand command, std::string& path, std::string_view what);

using analysis::parseSeedText;

// The seed from the text, or the current 32-bit millisecond counter.
std::uint32_t seedOrClock(const std::string& seedText);

// A condition that broke its rule: reported by runCli as one line
// "pachisim: --OPTION: " and the form's message (in English with its
// reading), exit code 1.
struct RuleError : std::runtime_error {
    RuleError(int rule, const std::string& message);
    int rule;  // 0-7 in field order

    std::string text(render::Language language) const;  // without "pachisim: "
};

// Reports an analysis error by throwing it: a broken rule as RuleError
// (exit code 1), a usage error as UsageError (exit code 2). Declared to
// return the exit code so that a command can `return reportError(...)`.
int reportError(const analysis::Error& error, std::ostream& err);

// The warnings of the condition options given to `command` whose text the
// rule read only in part ("2,5" is read as 2), one line each.
std::string partlyReadWarnings(const DeclaredCommand& command, render::Language language);

// The warning for `text` of condition `condition` given as `option` ("--spin-rate",
// or "--vs=spin-rate" for a change of compare) if its rule reads it only in
// part or not at all, one line; empty when it reads the whole text (white
// space after the number aside).
std::string partlyReadWarning(std::string_view option, std::size_t condition, const std::string& text,
                              render::Language language);

}  // namespace pachisim::cli
