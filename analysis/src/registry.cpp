// The table of questions, the reading of a request and the plan and play
// of each question.

#include "pachisim/analysis/registry.hpp"

#define FMT_HEADER_ONLY
#include <fmt/compile.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

#include "pachisim/analysis/conditions.hpp"
#include "pachisim/builtin_machines.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/machine.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::analysis {
namespace {

using Kind = OptionKind;

// One entry stands for every condition plus the machine and balls-per-100-yen keys. It has no name
// or key, so Question::option and optionByKey skip it. Its place in a question's list decides when
// readRequestOf calls readConditions, and where keysOf writes the condition keys.
constexpr QuestionOption conditionsOption{.kind = Kind::Conditions, .helpKey = "help.group.parameters"};
constexpr QuestionOption threadsOption{.name = "threads", .key = "threads", .kind = Kind::Threads, .helpKey = "help.threads"};
constexpr QuestionOption formatOption{.name = "format", .key = "format", .kind = Kind::Format, .helpKey = "help.format"};

constexpr std::string_view kTextJson[] = {"text", "json"};
constexpr std::string_view kTextCsvJson[] = {"text", "csv", "json"};

constexpr QuestionOption kRunOptions[] = {
    conditionsOption,
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.seed"},
    formatOption,
};

constexpr QuestionOption kDaysOptions[] = {
    conditionsOption,
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.seed"},
    formatOption,
    {.name = "plot", .key = "plot", .kind = Kind::Plot, .helpKey = "help.days.plot", .valueName = "FILE.svg"},
};

// The order of the entries is the order in which readRequestOf checks the given values, so it
// decides which of two bad inputs is reported. `vary` is plain Text: reading only asks that it is
// present, and planSweepQuestion parses it.
constexpr QuestionOption kSweepOptions[] = {
    {.name = "vary", .key = "vary", .kind = Kind::Text, .helpKey = "help.sweep.vary", .valueName = "NAME=FROM:TO:STEP", .pageText = "spin-rate=16:24:1", .required = true},
    conditionsOption,
    {.name = "runs", .key = "runs", .kind = Kind::WholeNumber, .helpKey = "help.sweep.runs", .valueName = "N", .defaultText = "100", .least = 1, .most = maxSweepRuns},
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.sweep.seed"},
    threadsOption,
    formatOption,
    {.name = "plot", .key = "plot", .kind = Kind::Plot, .helpKey = "help.sweep.plot", .valueName = "FILE.svg"},
    {.name = "precision", .key = "precision", .kind = Kind::Precision, .helpKey = "help.sweep.precision", .valueName = "HALF-WIDTH"},
};

// The default bankrolls are one comma-separated text, which planRiskQuestion hands to
// parseBankrolls in the same way as a given one.
constexpr QuestionOption kRiskOptions[] = {
    conditionsOption,
    {.name = "runs", .key = "runs", .kind = Kind::WholeNumber, .helpKey = "help.risk.runs", .valueName = "N", .defaultText = "1000", .least = 1, .most = maxRiskRuns},
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.risk.seed"},
    {.name = "bankroll", .key = "bankroll", .kind = Kind::Text, .helpKey = "help.risk.bankroll", .valueName = "YEN[,YEN...]", .defaultText = "50000,100000,200000,300000"},
    threadsOption,
    formatOption,
    {.name = "plot", .key = "plot", .kind = Kind::Plot, .helpKey = "help.risk.plot", .valueName = "FILE.svg"},
    {.name = "precision", .key = "precision", .kind = Kind::Precision, .helpKey = "help.risk.precision", .valueName = "HALF-WIDTH"},
};

// `vs` is a TextList: its texts go to the request's list, not its values, and planCompareQuestion
// sorts the machine changes from the others.
constexpr QuestionOption kCompareOptions[] = {
    conditionsOption,
    {.name = "vs", .key = "vs", .kind = Kind::TextList, .helpKey = "help.compare.vs", .valueName = "NAME=VALUE", .required = true},
    {.name = "runs", .key = "runs", .kind = Kind::WholeNumber, .helpKey = "help.compare.runs", .valueName = "N", .defaultText = "200", .least = 2, .most = maxCompareRuns},
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.compare.seed"},
    threadsOption,
    formatOption,
    {.name = "plot", .key = "plot", .kind = Kind::Plot, .helpKey = "help.compare.plot", .valueName = "FILE.svg"},
    {.name = "precision", .key = "precision", .kind = Kind::Precision, .helpKey = "help.compare.precision", .valueName = "HALF-WIDTH"},
};

// The name is the command line's spelling and the key the request's, and here they differ:
// "break-even" against "breakEven". The conditions entry also admits a spin rate, which
// planMeasuredQuestion then refuses.
constexpr QuestionOption kMeasuredOptions[] = {
    {.name = "spins", .key = "spins", .kind = Kind::Text, .helpKey = "help.measured.spins", .valueName = "S", .pageText = "210", .required = true},
    {.name = "yen", .key = "yen", .kind = Kind::Text, .helpKey = "help.measured.yen", .valueName = "Y", .pageText = "10000", .required = true},
    {.name = "break-even", .key = "breakEven", .kind = Kind::Text, .helpKey = "help.measured.breakEven", .valueName = "RATE"},
    conditionsOption,
    {.name = "runs", .key = "runs", .kind = Kind::WholeNumber, .helpKey = "help.measured.runs", .valueName = "N", .defaultText = "100", .least = 1, .most = maxSweepRuns},
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.measured.seed"},
    threadsOption,
    formatOption,
    {.name = "plot", .key = "plot", .kind = Kind::Plot, .helpKey = "help.measured.plot", .valueName = "FILE.svg"},
    {.name = "precision", .key = "precision", .kind = Kind::Precision, .helpKey = "help.measured.precision", .valueName = "HALF-WIDTH"},
};

constexpr QuestionOption kTableOptions[] = {
    conditionsOption,
    {.name = "runs", .key = "runs", .kind = Kind::WholeNumber, .helpKey = "help.table.runs", .valueName = "N", .defaultText = "100", .least = 1, .most = maxHallTableRuns},
    {.name = "seed", .key = "seed", .kind = Kind::Seed, .helpKey = "help.table.seed"},
    threadsOption,
    formatOption,
};

// The page's run counts are smaller than the command line's: a phone
// plays fewer runs than a computer in the time a player waits.
const std::array<Question, 7> kQuestions = {{
    {QuestionId::Run, "run", "help.run", kRunOptions, kTextJson, false, 0},
    {QuestionId::Days, "days", "help.days", kDaysOptions, kTextCsvJson, false, 0},
    {QuestionId::Sweep, "sweep", "help.sweep", kSweepOptions, kTextCsvJson, true, 10},
    {QuestionId::Risk, "risk", "help.risk", kRiskOptions, kTextCsvJson, true, 200},
    {QuestionId::Compare, "compare", "help.compare", kCompareOptions, kTextCsvJson, true, 100},
    {QuestionId::Measured, "measured", "help.measured", kMeasuredOptions, kTextCsvJson, true, 10},
    {QuestionId::Table, "table", "help.table", kTableOptions, kTextCsvJson, true, 10},
}};

// These keys belong to no entry of the option lists or of conditionFields, so keysOf,
// readRequestOf and readConditions each handle them by name.
constexpr std::string_view kMachineKey = "machine";
constexpr std::string_view kBallsPer100YenKey = "ballsPer100Yen";
constexpr std::string_view kQuestionKey = "question";

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal: digits with at most one point, at least one digit.
bool isPlainDecimal(std::string_view text) {
    // "17.7", "17." and ".5" pass; "." has no digit, "1.2.3" has two points, and "-1" or "1e3" has
    // a character outside the set.
    const std::size_t point = text.find('.');
    return !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
           text.find_first_of("0123456789") != std::string_view::npos &&
           (point == std::string_view::npos || text.find('.', point + 1) == std::string_view::npos);
}

// The shortest text of `value`, which the decimal rule reads back as that double.
std::string shortestText(double value) { return fmt::format(FMT_COMPILE("{}"), value); }

Error requestError(std::string key, std::string_view pattern, std::vector<std::string> arguments) {
    return usageError(std::move(key), pattern, std::move(arguments));
}

// Builds the list of inputs shown when a request has an unknown key. The kinds left out here are
// the ones readRequestOf refuses as front-end matters; the two sets must stay the same, or the
// message would offer a key that is then refused.
std::string keysOf(const Question& question) {
    std::string keys;
    const auto add = [&keys](std::string_view key) {
        if (!keys.empty()) keys += ", ";
        keys += key;
    };
    for (const QuestionOption& o : question.options) {
        if (o.kind == Kind::Threads || o.kind == Kind::Format || o.kind == Kind::Plot) continue;
        if (o.kind != Kind::Conditions) {
            add(o.key);
            continue;
        }
        // The single conditions entry unfolds into all condition keys and the two extra keys that
        // readConditions understands.
        for (const ConditionField& field : conditionFields) add(field.key);
        add(kMachineKey);
        add(kBallsPer100YenKey);
    }
    return keys;
}

}  // namespace

// Finds an option by its command-line name, such as "break-even"; null when the question has none.
// The conditions entry is passed over because it stands for many inputs.
const QuestionOption* Question::option(std::string_view optionName) const {
    for (const QuestionOption& o : options)
        if (o.kind != Kind::Conditions && o.name == optionName) return &o;
    return nullptr;
}

// The same search by request key, such as "breakEven". QuestionRequest::text uses it to find
// defaults, and readRequestOf to tell a question's own inputs from conditions and unknown keys.
const QuestionOption* Question::optionByKey(std::string_view key) const {
    for (const QuestionOption& o : options)
        if (o.kind != Kind::Conditions && o.key == key) return &o;
    return nullptr;
}

std::span<const Question> questions() { return kQuestions; }

// The match is exact and case matters. Null means no such question, which readRequestOf turns into
// an error that lists the names.
const Question* questionNamed(std::string_view name) {
    for (const Question& q : kQuestions)
        if (q.name == name) return &q;
    return nullptr;
}

// Takes an optional sign and then digits up to the end of the text; spaces, points and a lone sign
// are refused. The value is 0 whenever a problem is set, so callers must look at the problem
// first. Both ends of the range are allowed.
WholeNumberReading readWholeNumber(std::string_view text, std::int64_t min, std::int64_t max) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++i;
    if (i == text.size()) return {0, WholeNumberProblem::NotWholeNumber};
    // The magnitude saturates beyond every range an option can have.
    constexpr std::int64_t kCap = std::numeric_limits<std::int64_t>::max() / 10;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        // The scan goes on after the magnitude has stopped growing, so a long number with a stray
        // letter at its end is still reported as not a whole number, not as out of range.
        if (!isDigit(text[i])) return {0, WholeNumberProblem::NotWholeNumber};
        // Below the cap, ten times the magnitude plus 9 still fits in 64 bits. From the cap on,
        // further digits are checked but no longer added, so no length of text can overflow.
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[i] - '0');
    }
    // The magnitude is at most the largest int64, so its negative fits too. "-5" for a range from
    // 0 is thus well formed but out of range.
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < min || value > max) return {0, WholeNumberProblem::OutOfRange};
    return {value, WholeNumberProblem::None};
}

// Turns the two problems of readWholeNumber into usage errors. With least 1, `--runs=0` gives
// "--runs: 0 is out of range; it must be from 1 to ...".
Outcome<std::int64_t> wholeNumberOption(std::string_view name, std::string_view text, std::int64_t min,
                                        std::int64_t max) {
    const WholeNumberReading reading = readWholeNumber(text, min, max);
    // Both messages share this order: {0} the option with its dashes, {1} the text as given, {2}
    // and {3} the range.
    std::vector<std::string> arguments = {"--" + std::string(name), std::string(text), std::to_string(min),
                                          std::to_string(max)};
    if (reading.problem == WholeNumberProblem::NotWholeNumber)
        return usageError("error.notWholeNumber", "{0}: '{1}' is not a whole number; write it in decimal digits only, from {2} to {3}",
                          std::move(arguments));
    if (reading.problem == WholeNumberProblem::OutOfRange)
        return usageError("error.outOfRange", "{0}: {1} is out of range; it must be from {2} to {3}", std::move(arguments));
    return reading.value;
}

// For callers that need only a yes or no: bad shape and bad range both give nullopt. The cast
// relies on maxSeed fitting in 32 bits.
std::optional<std::uint32_t> parseSeedText(std::string_view text) {
    const WholeNumberReading reading = readWholeNumber(text, 0, maxSeed);
    if (reading.problem != WholeNumberProblem::None) return std::nullopt;
    return static_cast<std::uint32_t>(reading.value);
}

Outcome<double> readPrecision(std::string_view text) {
    // Text of the wrong shape is read as 0, so it falls under the same refusal as a real zero. The
    // finite check stops a string of digits too long for a double.
    const double parsed = isPlainDecimal(text) ? parseDecimalText(text) : 0;
    if (!(parsed > 0) || !std::isfinite(parsed))
        return usageError("error.precision", "--precision: '{0}' is not a plain decimal number above 0, such as 0.5",
                          {std::string(text)});
    return parsed;
}

std::optional<double> readBallsPer100Yen(std::string_view text) {
    constexpr std::string_view ball = "玉";  // "28玉", as a player writes it
    // The comparison is strict, so a bare "玉" keeps its sign and then fails as a number. Sizes are
    // in bytes, which takes the multi-byte character off whole.
    if (text.size() > ball.size() && text.substr(text.size() - ball.size()) == ball) text.remove_suffix(ball.size());
    if (!isPlainDecimal(text)) return std::nullopt;
    return parseDecimalText(text);
}

// Turns balls for 100 yen into yen for a ball. The clash with a given exchange rate is tested
// first, so it is reported even when the text itself is also bad.
Outcome<double> ballsPer100YenRate(std::string_view text, bool exchangeRateGiven) {
    if (exchangeRateGiven)
        return usageError("error.ballsPer100Yen.withRate",
                          "--balls-per-100-yen and --exchange-rate both set the exchange rate; give one of them", {});
    const std::optional<double> balls = readBallsPer100Yen(text);
    if (!balls)
        return usageError("error.ballsPer100Yen.shape",
                          "--balls-per-100-yen: '{0}' is not a number of balls such as 28 or 27.5", {std::string(text)});
    // The lower limit also keeps 0 out of the division below. Written as a negation, it would
    // refuse a value that is not a number too.
    if (!(*balls >= leastBallsPer100Yen))
        return usageError("error.ballsPer100Yen.range",
                          "--balls-per-100-yen: {0} is less than 25 (25 balls for 100 yen is 4 yen a ball, the "
                          "highest exchange rate)",
                          {std::string(text)});
    // 25 balls give 4 yen a ball, 28 give about 3.571: more balls for the money mean a lower rate.
    return 100.0 / *balls;
}

// A null machine counts as the default one, and is tested first because sameMachine is handed a
// reference.
bool isDefaultMachine(const Machine* machine) { return machine == nullptr || sameMachine(*machine, defaultMachine()); }

Outcome<const Machine*> builtinMachineLookup(std::string_view name) {
    // The first call compiles all built-in machines, whatever name is asked for; later calls reuse
    // them, and C++ makes this initialisation happen once even with several threads. The static
    // vector owns the machines, so the raw pointers given out stay valid after the call.
    static const std::vector<std::shared_ptr<const Machine>> compiled = [] {
        std::vector<std::shared_ptr<const Machine>> machines;
        const auto builtins = builtinMachines();
        // Entry i here is entry i of builtinMachines(), which is what lets builtinMachineIndex
        // serve as the lookup below. The first is the shared default machine and is not compiled
        // again.
        for (std::size_t i = 0; i < builtins.size(); ++i)
            machines.push_back(i == 0 ? defaultMachinePointer()
                                      : compileMachine(builtins[i].description(), std::string(builtins[i].id)));
        return machines;
    }();
    const auto index = builtinMachineIndex(name);
    if (!index) return index.error();
    return compiled[*index].get();
}

// Accepts either the id or the name, spelled exactly. The list of names grows while searching and
// is used only when the loop ends without a match.
Outcome<std::size_t> builtinMachineIndex(std::string_view name) {
    const auto builtins = builtinMachines();
    std::string names;
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        if (name == builtins[i].id || name == builtins[i].name) return i;
        if (!names.empty()) names += ", ";
        names += std::string(builtins[i].id) + " (" + std::string(builtins[i].name) + ")";
    }
    return usageError("error.machine.unknown",
                      "--machine: unknown machine '{0}'; the built-in machines are {1}; a value with a '/' or "
                      "ending in .toml is a machine file",
                      {std::string(name), names});
}

// A given text wins, then the option's default, then an empty text. For risk without `runs` this
// gives "1000". Empty therefore may mean either an unknown key or an option without a default, and
// callers that must tell ask whether the key was given.
std::string QuestionRequest::text(std::string_view key) const {
    if (const auto found = values.find(key); found != values.end()) return found->second;
    const QuestionOption* option = question == nullptr ? nullptr : question->optionByKey(key);
    return option == nullptr ? std::string() : std::string(option->defaultText);
}

namespace {

// The text of member `key`, or the error that says why it is none.
template <class Json>
Outcome<std::string> memberText(const Json& value, std::string_view key) {
    std::string text;
    // A JSON integer is taken as its digits, so a seed of 1 and a seed of "1" read alike.
    // Fractions, booleans, null, lists and objects are refused.
    if (value.is_string()) text = value.template get<std::string>();
    else if (value.is_number_integer()) text = value.dump();
    else return requestError("error.request.notText", "{0}: its value must be a text", {std::string(key)});
    // The limit is on bytes, not characters, and holds for each element of a list separately.
    if (text.size() > maxTextBytes)
        return requestError("error.textTooLong",
                            "a text of {0} bytes is too long; each text of a request may have at most {1} bytes",
                            {std::to_string(text.size()), std::to_string(maxTextBytes)});
    return text;
}

// Checks the text of option `option` by its kind's rule.
std::optional<Error> checkOption(const QuestionOption& option, const std::string& text) {
    // Only kinds with a rule of their own are checked here. The texts of the other kinds are
    // judged when the question is planned, by parseVary, parseBankrolls or planMeasured for
    // example.
    switch (option.kind) {
        case Kind::WholeNumber:
            if (auto n = wholeNumberOption(option.name, text, option.least, option.most); !n) return n.error();
            break;
        case Kind::Seed:
            if (auto n = wholeNumberOption(option.name, text, 0, maxSeed); !n) return n.error();
            break;
        case Kind::Precision:
            if (auto p = readPrecision(text); !p) return p.error();
            break;
        default:
            break;
    }
    return std::nullopt;
}

// Works in three steps: find the question, collect every member as text, then check the texts in
// the order of the options. The template serves both JSON types. Unordered nlohmann::json walks
// its members sorted by key, so with several bad members the first one reported can differ between
// the two.
template <class Json>
Outcome<QuestionRequest> readRequestOf(const Json& request, const MachineLookup& lookup) {
    if (!request.is_object())
        return requestError("error.request.notObject", "a request is a JSON object such as {0}",
                            {R"({"question":"run","seed":"1"})"});
    const auto named = request.find(kQuestionKey);
    std::string names;
    for (const Question& q : kQuestions) names += (names.empty() ? "" : ", ") + std::string(q.name);
    // The order of these tests matters: `named` may be dereferenced only once it is known to
    // exist, and read as a string only once it is known to be one.
    if (named == request.end() || !named->is_string() || questionNamed(named->template get<std::string>()) == nullptr)
        return requestError("error.request.question", "a request names its question, one of {0}", {names});
    QuestionRequest read;
    read.question = questionNamed(named->template get<std::string>());
    const Question& question = *read.question;

    // Every member names an input of the question.
    for (const auto& member : request.items()) {
        const std::string& key = member.key();
        const Json& value = member.value();
        if (key == kQuestionKey) continue;
        const QuestionOption* option = question.optionByKey(key);
        // Conditions are not in the question's own options, so optionByKey returns null for them
        // and they are recognised here.
        const bool condition = key == kMachineKey || key == kBallsPer100YenKey ||
                               std::any_of(conditionFields.begin(), conditionFields.end(),
                                           [&](const ConditionField& f) { return f.key == key; });
        const bool frontEndOnly = option != nullptr && (option->kind == Kind::Threads || option->kind == Kind::Format ||
                                                        option->kind == Kind::Plot);
        // Threads, format and plot are options of the question but not inputs of a request, so
        // they are refused just like a misspelt key. Refusing beats ignoring: a typing error would
        // otherwise play with a default unnoticed.
        if ((option == nullptr && !condition) || frontEndOnly)
            return requestError("error.request.unknownKey", "{0}: {1} has no such input; its inputs are {2}",
                                {key, std::string(question.name), keysOf(question)});
        if (option != nullptr && option->kind == Kind::TextList) {
            if (!value.is_array())
                return requestError("error.request.notList", "{0}: its value must be a list of texts", {key});
            for (const auto& element : value) {
                auto text = memberText(element, key);
                if (!text) return text.error();
                read.list.push_back(std::move(text).value());
            }
            // The empty text only marks the key as present, so that the check for required options
            // below finds it; the texts themselves are in the list.
            read.values[key] = "";
            continue;
        }
        auto text = memberText(value, key);
        if (!text) return text.error();
        read.values[key] = std::move(text).value();
    }

    // Each value by its rule, in the order of the question's options.
    for (const QuestionOption& option : question.options) {
        // Conditions need the lookup and fill the request's texts, so they have their own reader
        // instead of checkOption.
        if (option.kind == Kind::Conditions) {
            if (auto error = readConditions(read, lookup)) return *std::move(error);
            continue;
        }
        const auto given = read.values.find(option.key);
        // An absent optional input stays absent, and no default is stored. That keeps "not given"
        // visible to later steps: runsOf, for one, acts differently when the runs were left out.
        if (given == read.values.end()) {
            if (option.required)
                return requestError("error.required", "{0} is required, for example {1}",
                                    {"--" + std::string(option.name), "--" + std::string(option.name) + "=" +
                                                                          std::string(option.valueName)});
            continue;
        }
        if (auto error = checkOption(option, given->second)) return *std::move(error);
    }
    return read;
}

}  // namespace

Outcome<QuestionRequest> readRequest(const nlohmann::ordered_json& request, const MachineLookup& lookup) {
    return readRequestOf(request, lookup);
}

Outcome<QuestionRequest> readRequest(const nlohmann::json& request, const MachineLookup& lookup) {
    return readRequestOf(request, lookup);
}

// Copies the given conditions into the request's texts first, then lets the machine and the balls
// per 100 yen fill in what follows from them. On an error the texts may already be partly filled,
// so the request should not be used further.
std::optional<Error> readConditions(QuestionRequest& request, const MachineLookup& lookup) {
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (const auto given = request.values.find(conditionFields[i].key); given != request.values.end())
            request.texts.texts[i] = given->second;
    }
    const std::size_t balls = indexOf(Condition::BallsPerRound);
    if (const auto machine = request.values.find(kMachineKey); machine != request.values.end()) {
        const auto found = lookup(machine->second);
        if (!found) return found.error();
        // Only the pointer is kept, so the machine that the lookup returns must live as long as
        // the request and the plans made from it.
        request.texts.machine = *found;
        // The machine's own balls per round, unless the condition is given.
        if (!request.given(conditionFields[balls].key) && !isDefaultMachine(*found))
            request.texts.texts[balls] = shortestText((*found)->description.ballsPerRound);
    }
    // This runs after the loop above, and ballsPer100YenRate refuses it when an exchange rate was
    // also given, so no given text is overwritten.
    if (const auto n = request.values.find(kBallsPer100YenKey); n != request.values.end()) {
        const std::size_t rate = indexOf(Condition::ExchangeRate);
        const auto value = ballsPer100YenRate(n->second, request.given(conditionFields[rate].key));
        if (!value) return value.error();
        // The rate goes back in as text because planning reads texts. The shortest exact form
        // loses nothing: 28 balls give 100 / 28, and parsing returns that same double.
        request.texts.texts[rate] = shortestText(*value);
    }
    return std::nullopt;
}

Outcome<QuestionRequest> readRequest(std::string_view requestText, const MachineLookup& lookup) {
    // Tested before parsing, so an oversized text costs no parsing work.
    if (requestText.size() > maxRequestBytes)
        return requestError("error.request.tooLarge", "a request of {0} bytes is too large; it may have at most {1} bytes",
                            {std::to_string(requestText.size()), std::to_string(maxRequestBytes)});
    // The last argument turns exceptions off: malformed JSON gives a discarded value, which is
    // tested next. The ordered type keeps the members as written, so errors come in the order of
    // the request.
    const nlohmann::ordered_json request = nlohmann::ordered_json::parse(requestText, nullptr, false);
    if (request.is_discarded())
        return requestError("error.request.notObject", "a request is a JSON object such as {0}",
                            {R"({"question":"run","seed":"1"})"});
    return readRequest(request, lookup);
}

namespace {

// The whole-number value of option `key` (its default when not given).
Outcome<std::int64_t> wholeNumberOf(const QuestionRequest& request, std::string_view key) {
    // The key must be a whole-number option of this question, since the pointer is used without a
    // test. The callers here pass "runs" for questions that have it.
    const QuestionOption* option = request.question->optionByKey(key);
    return wholeNumberOption(option->name, request.text(key), option->least, option->most);
}

Outcome<double> precisionOf(const QuestionRequest& request) {
    // 0 stands for no precision target. It cannot be mixed up with a given one, because
    // readPrecision accepts only numbers above 0.
    if (!request.given("precision")) return 0.0;
    return readPrecision(request.text("precision"));
}

// The runs: as given, or with a precision target and no runs given, the
// most that `fits` allows.
template <class Fits>
Outcome<std::int64_t> runsOf(const QuestionRequest& request, double precision, const Fits& fits) {
    const QuestionOption* option = request.question->optionByKey("runs");
    // With a target and no runs given, the option's default is bypassed. `fits` is a trial plan
    // with n runs, so the limits stay in the planning functions and are not repeated here.
    if (precision > 0 && !request.given("runs")) return mostRunsThatFit(option->least, option->most, fits);
    return wholeNumberOf(request, "runs");
}

// Refuses a condition that is both fixed and varied, settles the runs, and then plans once more
// with them. That last call supplies the error if the plan does not hold.
Outcome<QuestionPlan> planSweepQuestion(const QuestionRequest& request) {
    auto vary = parseVary(request.text("vary"));
    if (!vary) return vary.error();
    const std::size_t field = static_cast<std::size_t>(vary->field);
    const auto twice = [&](std::string option) {
        return usageError("error.varyTwice", "{0} cannot be given together with --vary={1}=...",
                          {std::move(option), vary->name});
    };
    // The range test must come first: a varied field may lie outside the conditions, and then has
    // no entry in conditionFields.
    if (field < conditionCount && request.given(conditionFields[field].key)) return twice("--" + vary->name);
    // Balls per 100 yen set the exchange rate under another key, so the test above does not see
    // this clash.
    if (field == indexOf(Condition::ExchangeRate) && request.given(kBallsPer100YenKey))
        return twice("--balls-per-100-yen");
    const auto precision = precisionOf(request);
    if (!precision) return precision.error();
    const auto runs =
        runsOf(request, *precision, [&](std::int64_t n) { return planSweep(request.texts, *vary, n).ok(); });
    if (!runs) return runs.error();
    auto plan = planSweep(request.texts, std::move(vary).value(), *runs);
    if (!plan) return plan.error();
    return QuestionPlan{SweepQuestion{std::move(plan).value(), *precision}};
}

Outcome<QuestionPlan> planRiskQuestion(const QuestionRequest& request) {
    auto bankrolls = parseBankrolls(request.text("bankroll"));
    if (!bankrolls) return bankrolls.error();
    const auto precision = precisionOf(request);
    if (!precision) return precision.error();
    // The trials pass no bankrolls, so the parsed ones are still there to be moved into the final
    // plan.
    const auto runs = runsOf(request, *precision, [&](std::int64_t n) { return planRisk(request.texts, n, {}).ok(); });
    if (!runs) return runs.error();
    auto plan = planRisk(request.texts, *runs, std::move(bankrolls).value());
    if (!plan) return plan.error();
    // Risk's target is divided by 100: a given 0.5 reaches runRisk as 0.005. The sweep and the
    // comparison pass theirs on as written.
    return QuestionPlan{RiskQuestion{std::move(plan).value(), *precision / 100}};
}

Outcome<QuestionPlan> planCompareQuestion(const QuestionRequest& request, const MachineLookup& lookup) {
    // --vs=machine=NAME makes B play another machine; the other changes go to the plan.
    std::vector<std::string> changes;
    // Null means that B plays the same machine as A.
    const Machine* bMachine = nullptr;
    bool machineChanged = false;
    bool ballsChanged = false;
    for (const std::string& change : request.list) {
        constexpr std::string_view machinePrefix = "machine=";
        // True only when the change begins with "machine="; the rest of the text is the name for
        // the lookup.
        if (change.rfind(machinePrefix, 0) == 0) {
            // planCompare never sees the machine changes as texts, so a second one has to be
            // caught here.
            if (machineChanged)
                return usageError("error.compare.twice", "--vs: {0} is changed twice; give each condition once",
                                  {"machine"});
            const auto machine = lookup(std::string_view(change).substr(machinePrefix.size()));
            if (!machine) return machine.error();
            // A lookup may answer null for the default machine, but null in bMachine already means
            // no change. Naming the default machine outright keeps such a change in force when A
            // plays another machine.
            bMachine = *machine != nullptr ? *machine : &defaultMachine();
            machineChanged = true;
            continue;
        }
        // The change is only noted here and still goes to the plan with the others.
        ballsChanged = ballsChanged || change.rfind("balls-per-round=", 0) == 0;
        changes.push_back(change);
    }
    // B's machine brings its balls per round unless a condition sets them.
    std::optional<double> bBalls;
    // Three things must hold: B has a machine of its own, no change sets B's balls per round, and
    // the request gives none for both sides. Otherwise bBalls stays empty and the texts decide.
    if (bMachine != nullptr && !ballsChanged && !request.given(conditionFields[indexOf(Condition::BallsPerRound)].key))
        bBalls = bMachine->description.ballsPerRound;
    const auto precision = precisionOf(request);
    if (!precision) return precision.error();
    const auto runs = runsOf(request, *precision, [&](std::int64_t n) {
        return planCompare(request.texts, changes, n, bMachine, bBalls).ok();
    });
    if (!runs) return runs.error();
    auto plan = planCompare(request.texts, changes, *runs, bMachine, bBalls);
    if (!plan) return plan.error();
    return QuestionPlan{CompareQuestion{std::move(plan).value(), *precision}};
}

Outcome<QuestionPlan> planMeasuredQuestion(const QuestionRequest& request) {
    if (request.given(conditionFields[indexOf(Condition::SpinRate)].key))
        return usageError("error.measured.spinRate",
                          "--spin-rate cannot be given to measured: the spin rate is what --spins and --yen measure",
                          {});
    // The fields are filled in declaration order. An empty break-even text makes planMeasured plan
    // a sweep to find the break-even; a given one makes it return without a sweep.
    MeasuredRequest measured{request.texts, request.text("spins"), request.text("yen"), request.text("breakEven")};
    const auto precision = precisionOf(request);
    if (!precision) return precision.error();
    measured.precision = *precision;
    // Each trial works on a copy, so `measured` keeps its values until the runs are settled. With
    // a break-even given, planMeasured never looks at the runs, so they do not affect whether a
    // trial fits.
    const auto runs = runsOf(request, *precision, [&](std::int64_t n) {
        MeasuredRequest r = measured;
        r.runs = n;
        return planMeasured(r).ok();
    });
    if (!runs) return runs.error();
    measured.runs = *runs;
    auto plan = planMeasured(measured);
    if (!plan) return plan.error();
    return QuestionPlan{std::move(plan).value()};
}

}  // namespace

// Expects a request that has its question set. Only the comparison needs the lookup, for machines
// named in its changes; the request's own machine was resolved by readConditions.
Outcome<QuestionPlan> planQuestion(const QuestionRequest& request, const MachineLookup& lookup) {
    switch (request.question->id) {
        case QuestionId::Run:
        // Both play from one checked set of parameters and differ only in the plan type, which
        // later selects the matching overload in playQuestion.
        case QuestionId::Days: {
            auto parameters = checkedParameters(request.texts);
            if (!parameters) return parameters.error();
            if (request.question->id == QuestionId::Run) return QuestionPlan{RunPlan{*parameters}};
            return QuestionPlan{DaysPlan{*parameters}};
        }
        case QuestionId::Sweep:
            return planSweepQuestion(request);
        case QuestionId::Risk:
            return planRiskQuestion(request);
        case QuestionId::Compare:
            return planCompareQuestion(request, lookup);
        case QuestionId::Measured:
            return planMeasuredQuestion(request);
        case QuestionId::Table: {
            const auto runs = wholeNumberOf(request, "runs");
            if (!runs) return runs.error();
            auto plan = planHallTable(request.texts, *runs);
            if (!plan) return plan.error();
            return QuestionPlan{std::move(plan).value()};
        }
    }
    // Reached only if the id matches none of the cases above.
    return usageError("unknown question");
}

// Counts the runs a plan asks for before play starts. Each plan type needs an overload here, in
// Play and, for its result, in Last; std::visit does not compile if one is absent.
std::uint64_t plannedRuns(const QuestionPlan& plan) {
    struct Runs {
        std::uint64_t operator()(const RunPlan&) const { return 0; }
        std::uint64_t operator()(const DaysPlan&) const { return 0; }
        std::uint64_t operator()(const SweepQuestion& q) const {
            // Every grid value is played with the full number of runs: 9 values of 100 runs make
            // 900. The cast comes before the product, so it is formed in unsigned arithmetic.
            return q.plan.gridParameters.size() * static_cast<std::uint64_t>(q.plan.runs);
        }
        std::uint64_t operator()(const RiskQuestion& q) const { return static_cast<std::uint64_t>(q.plan.runs); }
        // A comparison counts its runs once, not once for each side.
        std::uint64_t operator()(const CompareQuestion& q) const { return static_cast<std::uint64_t>(q.plan.runs); }
        std::uint64_t operator()(const MeasuredPlan& p) const {
            // With a break-even given there is no sweep, and the answer follows from the posterior
            // alone, so no runs are counted.
            return p.sweep ? p.sweep->gridParameters.size() * static_cast<std::uint64_t>(p.sweep->runs) : 0;
        }
        std::uint64_t operator()(const HallTablePlan& p) const {
            return p.sweep.gridParameters.size() * static_cast<std::uint64_t>(p.sweep.runs);
        }
    };
    return std::visit(Runs{}, plan);
}

namespace {

// Lifts the outcome of one question into the common result type; an error passes through
// unchanged.
template <class T>
Outcome<QuestionResult> resultOf(Outcome<T> outcome) {
    if (!outcome) return outcome.error();
    return QuestionResult{std::move(outcome).value()};
}

}  // namespace

Outcome<QuestionResult> playQuestion(const QuestionPlan& plan, std::uint32_t seed, Executor& executor,
                                     const RunControl& control) {
    // Carries the arguments of play into the overloads. It holds references, which is fine because
    // it lives only for the one visit below.
    struct Play {
        std::uint32_t seed;
        Executor& executor;
        const RunControl& control;
        Outcome<QuestionResult> operator()(const RunPlan& p) const {
            // A fresh source seeded here makes the run depend only on its parameters and seed, not
            // on anything played before.
            RandomSource source;
            source.seed(seed);
            RunResults results = runSimulation(p.parameters, source);
            return QuestionResult{RunAnswer{p.parameters, seed, results}};
        }
        Outcome<QuestionResult> operator()(const DaysPlan& p) const {
            return QuestionResult{analyzeDays(p.parameters, seed)};
        }
        Outcome<QuestionResult> operator()(const SweepQuestion& q) const {
            return resultOf(runSweep(q.plan, seed, executor, control, q.precision));
        }
        Outcome<QuestionResult> operator()(const RiskQuestion& q) const {
            return resultOf(runRisk(q.plan, seed, executor, control, q.precision));
        }
        Outcome<QuestionResult> operator()(const CompareQuestion& q) const {
            return resultOf(runCompare(q.plan, seed, executor, control, {}, q.precision));
        }
        // No precision is passed because the plan carries its own, which runMeasured hands to its
        // sweep.
        Outcome<QuestionResult> operator()(const MeasuredPlan& p) const {
            return resultOf(runMeasured(p, seed, executor, control));
        }
        Outcome<QuestionResult> operator()(const HallTablePlan& p) const {
            return resultOf(runHallTable(p, seed, executor, control));
        }
    };
    return std::visit(Play{seed, executor, control}, plan);
}

// Gives the last seed for sweeps, risks and comparisons, by the lastSeed of each result type. The
// other answers give nullopt, so callers must allow for no value.
std::optional<std::uint32_t> lastSeedOf(const QuestionResult& result) {
    struct Last {
        std::optional<std::uint32_t> operator()(const RunAnswer&) const { return std::nullopt; }
        std::optional<std::uint32_t> operator()(const DaysReport&) const { return std::nullopt; }
        std::optional<std::uint32_t> operator()(const SweepResult& r) const { return lastSeed(r); }
        std::optional<std::uint32_t> operator()(const RiskResult& r) const { return lastSeed(r); }
        std::optional<std::uint32_t> operator()(const CompareResult& r) const { return lastSeed(r); }
        std::optional<std::uint32_t> operator()(const MeasuredResult& r) const {
            // A measured result has a sweep only when its break-even had to be found by play; with
            // a given break-even there is no seed to report.
            if (!r.sweep) return std::nullopt;
            return lastSeed(*r.sweep);
        }
        std::optional<std::uint32_t> operator()(const HallTableResult&) const { return std::nullopt; }
    };
    return std::visit(Last{}, result);
}

}  // namespace pachisim::analysis
