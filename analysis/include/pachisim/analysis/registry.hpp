// The questions the program answers, declared once: for each its name, its
// options (name, JSON key, kind, default, limits, the catalogue key of its
// help), the request it reads, the plan and the result of its analysis.
// Every front end walks this table: the command line registers its options,
// help, man page and completions from it, and a request given as a JSON
// object is read here by the same rules as the command line's options.
// The renderers of each answer are in render/answer.hpp.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pachisim/analysis/compare.hpp"
#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/executor.hpp"
#include "pachisim/analysis/hall_table.hpp"
#include "pachisim/analysis/measured.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/risk.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim::analysis {

// Limits on a request, whichever front end sends it: its whole text, and
// each text in it (a longer one is refused before any rule reads it).
inline constexpr std::size_t maxRequestBytes = 65536;
inline constexpr std::size_t maxTextBytes = 4096;

// How an option's value is read; each kind has one rule for every question.
enum class OptionKind {
    Conditions,      // the eight conditions (from the catalogue), --machine and --balls-per-100-yen
    WholeNumber,     // readWholeNumber from `least` to `most`
    Seed,            // a whole number 0 to 4294967295; when none is given, the front end picks one
    Precision,       // a plain decimal above 0 (readPrecision)
    Text,            // a text the question's analysis reads (a grid, bankrolls, a count)
    TextList,        // several texts, in order (compare's changes)
    Threads,         // front end only: how many threads play the runs
    Format,          // front end only: the renderer (the question's formats)
    Plot,            // front end only: the file the plot goes to
};

struct QuestionOption {
    std::string_view name = {};  // the command line's option without "--": "runs"
    std::string_view key = {};   // the request's JSON key: "runs"
    OptionKind kind = OptionKind::Text;
    std::string_view helpKey = {};      // catalogue key of its help: "help.risk.runs"
    std::string_view valueName = {};    // how the help shows its value: "YEN[,YEN...]"
    std::string_view defaultText = {};  // the default, as the help shows it; empty: none
    // The text a page's form starts with where the option has no default:
    // an example for the player to change ("210" spins counted); empty: none.
    std::string_view pageText = {};
    std::int64_t least = 0;        // WholeNumber: the smallest value
    std::int64_t most = 0;         // WholeNumber: the largest
    bool required = false;
};

enum class QuestionId { Run, Days, Sweep, Risk, Compare, Measured, Table };

struct Question {
    QuestionId id;
    std::string_view name;     // the command: "risk"
    std::string_view helpKey;  // "help.risk" (its footer: helpKey + ".footer")
    std::span<const QuestionOption> options;  // in the order the help lists them
    std::span<const std::string_view> formats;  // the first is the default
    bool manyRuns = false;  // plays many runs (on the front end's executor, with progress)
    // The run count the page asks for when the player gives none: a phone
    // does less work than a computer in the same time (0: no runs option).
    std::int64_t pageRuns = 0;

    const QuestionOption* option(std::string_view optionName) const;
    const QuestionOption* optionByKey(std::string_view key) const;
};

// Every question, in the order the help lists them.
std::span<const Question> questions();
const Question* questionNamed(std::string_view name);

// A whole number as every count and seed is read: an optional sign and
// decimal digits, nothing else (no spaces, no base prefix, no point).
enum class WholeNumberProblem { None, NotWholeNumber, OutOfRange };
struct WholeNumberReading {
    std::int64_t value = 0;  // valid when there is no problem
    WholeNumberProblem problem = WholeNumberProblem::None;
};
WholeNumberReading readWholeNumber(std::string_view text, std::int64_t min, std::int64_t max);

inline constexpr std::int64_t maxSeed = 0xffffffff;

// The value of whole-number option --`name`, or the usage error that says why not.
Outcome<std::int64_t> wholeNumberOption(std::string_view name, std::string_view text, std::int64_t min,
                                        std::int64_t max);

// A seed text read by readWholeNumber from 0 to 4294967295, or none.
std::optional<std::uint32_t> parseSeedText(std::string_view text);

// --precision=HALF-WIDTH: a plain decimal above 0 (digits with at most one point).
Outcome<double> readPrecision(std::string_view text);

// N of --balls-per-100-yen: a plain decimal ("28", "27.5"), optionally
// followed by 玉; none for any other text.
std::optional<double> readBallsPer100Yen(std::string_view text);
inline constexpr double leastBallsPer100Yen = 25;  // 4 yen a ball, the highest rate

// The exchange rate of N balls for 100 yen (100 / N), or the usage error.
Outcome<double> ballsPer100YenRate(std::string_view text, bool exchangeRateGiven);

// True for none and for ミラクシオ, however it was named.
bool isDefaultMachine(const Machine* machine);

// The most runs from `least` to `most` for which `fits` (a plan of that
// many runs passes its limits) holds, by halving; `least` when none does,
// so that the plan reports why.
template <class Fits>
std::int64_t mostRunsThatFit(std::int64_t least, std::int64_t most, const Fits& fits) {
    if (!fits(least)) return least;
    while (least < most) {
        const std::int64_t mid = least + (most - least + 1) / 2;
        if (fits(mid)) least = mid;
        else most = mid - 1;
    }
    return least;
}

// The machine a front end's text names (the request's "machine", compare's
// --vs=machine=NAME): a built-in's id or name by default; the command line
// adds machine files. None: ミラクシオ.
using MachineLookup = std::function<Outcome<const Machine*>(std::string_view)>;
Outcome<const Machine*> builtinMachineLookup(std::string_view name);

// The place in builtinMachines() of the built-in that `name` names (its id
// or its name), or the usage error that lists them all.
Outcome<std::size_t> builtinMachineIndex(std::string_view name);

// A question as a front end asked it: the conditions' texts (defaults where
// none was given; a machine's balls per round when the machine is given and
// they are not), and the text of every other option given, by JSON key.
struct QuestionRequest {
    const Question* question = nullptr;
    ParameterTexts texts = defaultParameterTexts();
    std::map<std::string, std::string, std::less<>> values;  // given options, conditions included
    std::vector<std::string> list;                           // the TextList option's texts, in order

    bool given(std::string_view key) const { return values.find(key) != values.end(); }
    // The text of option `key`: as given, else its default ("" when it has none).
    std::string text(std::string_view key) const;
};

// Reads a request object: {"question": NAME, KEY: TEXT, ...}, every value
// a string (a whole number may also be a JSON integer), the TextList
// option an array of strings; "machine" names a machine by `lookup`. Each
// value is checked by its kind's rule, in the order of the question's options.
Outcome<QuestionRequest> readRequest(const nlohmann::ordered_json& request,
                                     const MachineLookup& lookup = builtinMachineLookup);
// The same for a request built as nlohmann::json (its members in the order of their names).
Outcome<QuestionRequest> readRequest(const nlohmann::json& request, const MachineLookup& lookup = builtinMachineLookup);

// The same from the request's text (at most maxRequestBytes of JSON).
Outcome<QuestionRequest> readRequest(std::string_view requestText, const MachineLookup& lookup = builtinMachineLookup);

// The conditions' texts of `request` from its values, as readRequest reads
// them: each condition given, the machine that "machine" names (by `lookup`)
// with its own balls per round unless they are given, and the exchange rate
// of "ballsPer100Yen" (100 / N). For a front end that fills `values` itself.
std::optional<Error> readConditions(QuestionRequest& request, const MachineLookup& lookup);

// What an analysis plans before it plays (checked against every limit).
struct RunPlan {
    RunParameters parameters;
};
struct DaysPlan {
    RunParameters parameters;
};
struct SweepQuestion {
    SweepPlan plan;
    double precision = 0;
};
struct RiskQuestion {
    RiskPlan plan;
    double precision = 0;  // a share, not percentage points
};
struct CompareQuestion {
    ComparePlan plan;
    double precision = 0;
};
using QuestionPlan =
    std::variant<RunPlan, DaysPlan, SweepQuestion, RiskQuestion, CompareQuestion, MeasuredPlan, HallTablePlan>;

// The plan of `request`; `lookup` resolves compare's --vs=machine=NAME.
Outcome<QuestionPlan> planQuestion(const QuestionRequest& request, const MachineLookup& lookup = builtinMachineLookup);

// How many runs the plan plays with the executor (for a progress bar); 0 for a single run.
std::uint64_t plannedRuns(const QuestionPlan& plan);

// The answer of a question, ready for its renderers.
struct RunAnswer {
    RunParameters parameters;
    std::uint32_t seed = 0;
    RunResults results;
};
using QuestionResult =
    std::variant<RunAnswer, DaysReport, SweepResult, RiskResult, CompareResult, MeasuredResult, HallTableResult>;

// Plays the plan from `seed`.
Outcome<QuestionResult> playQuestion(const QuestionPlan& plan, std::uint32_t seed, Executor& executor,
                                     const RunControl& control = {});

// The seed of the last run played by the executor, or none (a single run).
std::optional<std::uint32_t> lastSeedOf(const QuestionResult& result);

}  // namespace pachisim::analysis
