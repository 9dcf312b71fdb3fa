// The renderers of every question's answer, the machine in its heading and
// JSON, and the one entry that answers a JSON request.

#include "pachisim/render/answer.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include "pachisim/fields.hpp"
#include "pachisim/machine.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/render/compare.hpp"
#include "pachisim/render/csv.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/hall_table.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/measured.hpp"
#include "pachisim/render/risk.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using analysis::CompareResult;
using analysis::DaysReport;
using analysis::HallTableResult;
using analysis::MeasuredResult;
using analysis::RiskResult;
using analysis::RunAnswer;
using analysis::SweepResult;

// Gives the catalogue texts their figures with two decimals, as strings, because message() takes
// string arguments and not doubles.
std::string fixed2(double x) { return formatFixed(x, 2); }

// The exact figures of a machine at the run's balls per round, support
// delta and exchange rate, one line.
std::string exactLine(const Machine& machine, const RunParameters& p, Language language) {
    // Where expectedValues has no result for these conditions, the function returns an empty
    // string. onMachine and onMachines insert or append it as it is, so the output simply lacks
    // the line.
    const auto e = expectedValues(machine, p.ballsPerRound, p.supportBallDelta);
    if (!e) return {};
    // continuation is a share and is shown in percent: 0.8 becomes "80.00". The exchange rate goes
    // through formatNumber, so it keeps its own digits instead of being cut to two decimals. The
    // temporary strings live until the end of this statement, long enough for message() to copy
    // them into its result.
    return message(language, "machine.exact",
                   {fixed2(e->ballsPerFirstHit), fixed2(100 * e->continuation), fixed2(e->borderOwnBalls),
                    fixed2(cashBorder(*e, p.exchangeRate)), formatNumber(p.exchangeRate)}) +
           '\n';
}

// `body` with member `name` holding `machine` as its first member, in the
// document's own indentation.
std::string withMachineMember(std::string body, std::string_view name, const MachineDescription& machine) {
    // The member goes in as text, without parsing `body`, so everything already written there
    // keeps its exact bytes. The first brace must open the top-level object, and that object must
    // already have a member, because the inserted text ends in a comma. `name` is written
    // unescaped, so it has to be a plain key.
    const std::size_t open = body.find('{');
    if (open == std::string::npos) return body;
    const std::string member = jsonText(machineJson(machine), 2);
    std::string indented = "\n  \"" + std::string(name) + "\": ";
    for (const char c : member) {
        indented += c;
        // jsonText indents the machine as a document of its own. One level deeper, each of its
        // lines needs two more spaces: a key at two spaces moves to four, and the closing brace
        // from none to two. Line feeds inside strings are escaped in JSON, so the ones met here
        // are layout only.
        if (c == '\n') indented += "  ";
    }
    // The text after the brace starts with the line break before the old first member, so the
    // comma ends up at the end of the machine's last line.
    body.insert(open + 1, indented + ",");
    return body;
}

}  // namespace

// The checks run from the cheapest exit to the text case: the default machine leaves any format
// alone, JSON gets a member, CSV stays as it is, and whatever remains is treated as text. An
// unknown format name would therefore be handled as text.
std::string onMachine(std::string body, std::string_view format, const RunParameters& parameters, Language language) {
    const Machine* machine = parameters.machine;
    // From here on `machine` is dereferenced, so this test must also stop a null pointer.
    if (analysis::isDefaultMachine(machine)) return body;
    if (format == "json") return withMachineMember(std::move(body), "machine", machine->description);
    if (format == "csv") return body;
    constexpr std::string_view kDefaultName = "ミラクシオ";
    // The name is replaced only at the very start of the body; a heading that begins otherwise
    // keeps its words. size() counts bytes, 15 for these five characters in UTF-8, which is the
    // unit replace() works in.
    if (body.compare(0, kDefaultName.size(), kDefaultName) == 0) body.replace(0, kDefaultName.size(), machine->description.name);
    // Searched after the replacement, because a machine name of another length moves the end of
    // the first line.
    const std::size_t lineEnd = body.find('\n');
    if (lineEnd != std::string::npos) body.insert(lineEnd + 1, exactLine(*machine, parameters, language));
    return body;
}

// Side A goes in first and side B is then inserted at the same place, so B comes out ahead of A:
// "machineB" stands before "machine" in JSON, and in text B's lines stand between the heading line
// and A's exact figures.
std::string onMachines(std::string body, std::string_view format, const RunParameters& a, const RunParameters& b,
                       Language language) {
    body = onMachine(std::move(body), format, a, language);
    const Machine& machineA = machineOf(a);
    const Machine& machineB = machineOf(b);
    // Both sides on one machine need only what onMachine has already added.
    if (sameMachine(machineA, machineB) || format == "csv") return body;
    // This also describes the default machine when only A departs from it; without that a reader
    // of the JSON could not tell that the sides differ.
    if (format == "json") return withMachineMember(std::move(body), "machineB", machineB.description);
    const std::size_t lineEnd = body.find('\n');
    if (lineEnd == std::string::npos) return body;
    std::string line = message(language, "machine.sideB", {machineB.description.name}) + '\n';
    // The default machine is named but gets no exact figures, in line with onMachine, which adds
    // none for it either.
    if (!analysis::isDefaultMachine(&machineB)) line += exactLine(machineB, b, language);
    body.insert(lineEnd + 1, line);
    return body;
}

namespace {

// The answer as JSON (`Json`) or as text, on its machine. Which one is
// known when compiled, so that a program that answers only in JSON (the
// page's module) carries no text renderer.
template <bool Json>
struct Rendered {
    Language language;

    // Passed to onMachine and onMachines, so the wrapping matches the renderer chosen by `Json`.
    // The two must agree: a JSON body handled as text would get a plain line inserted into it.
    static constexpr std::string_view format = Json ? "json" : "text";
    std::string on(std::string body, const RunParameters& parameters) const {
        return onMachine(std::move(body), format, parameters, language);
    }
    std::string operator()(const RunAnswer& r) const {
        // The condition depends on the template parameter, so the branch not taken is not
        // instantiated. An ordinary `if` would keep a reference to both renderers.
        if constexpr (Json) return on(runJson(r.seed, r.parameters, r.results), r.parameters);
        else return on(runText(r.seed, r.parameters, r.results, language), r.parameters);
    }
    std::string operator()(const DaysReport& r) const {
        if constexpr (Json) return on(daysJson(r), r.parameters);
        else return on(daysText(r, language), r.parameters);
    }
    std::string operator()(const SweepResult& r) const {
        // A sweep has no single set of conditions. The exact figures in its heading are those of
        // the base conditions, even when the varied value is one they depend on, such as the
        // exchange rate.
        if constexpr (Json) return on(sweepJson(r), r.base);
        else return on(sweepText(r, language), r.base);
    }
    std::string operator()(const RiskResult& r) const {
        if constexpr (Json) return on(riskJson(r), r.parameters);
        else return on(riskText(r, language), r.parameters);
    }
    std::string operator()(const CompareResult& r) const {
        // Each side has its own conditions and may have its own machine, so this goes through
        // onMachines instead of on().
        if constexpr (Json) return onMachines(compareJson(r), format, r.plan.a, r.plan.b, language);
        else return onMachines(compareText(r, language), format, r.plan.a, r.plan.b, language);
    }
    std::string operator()(const MeasuredResult& r) const {
        if constexpr (Json) return on(measuredJson(r), r.parameters);
        else return on(measuredText(r, language), r.parameters);
    }
    std::string operator()(const HallTableResult& r) const {
        if constexpr (Json) return on(hallTableJson(r), r.parameters);
        else return on(hallTableText(r, language), r.parameters);
    }
};

}  // namespace

std::string answerJson(const analysis::QuestionResult& result) {
    // The language has no effect here: onMachine and onMachines return from their JSON branch
    // before they use it. std::visit needs an overload for each result type, so a new one does not
    // compile until this visitor and the ones below handle it.
    return std::visit(Rendered<true>{Language::English}, result);
}

std::string answerText(const analysis::QuestionResult& result, Language language) {
    return std::visit(Rendered<false>{language}, result);
}

// The renderers are called directly, since onMachine would hand a CSV body back unchanged.
std::string answerCsv(const analysis::QuestionResult& result) {
    struct Csv {
        std::string operator()(const RunAnswer&) const { return {}; }
        std::string operator()(const DaysReport& r) const { return daysCsv(r); }
        std::string operator()(const SweepResult& r) const { return sweepCsv(r); }
        std::string operator()(const RiskResult& r) const { return riskCsv(r); }
        std::string operator()(const CompareResult& r) const { return compareCsv(r); }
        std::string operator()(const MeasuredResult& r) const { return measuredCsv(r); }
        std::string operator()(const HallTableResult& r) const { return hallTableCsv(r); }
    };
    return std::visit(Csv{}, result);
}

std::optional<std::string> answerPlot(const analysis::QuestionResult& result, Language language) {
    struct Plot {
        Language language;
        std::optional<std::string> operator()(const RunAnswer&) const { return std::nullopt; }
        std::optional<std::string> operator()(const DaysReport& r) const { return daysPlotSvg(r, language); }
        std::optional<std::string> operator()(const SweepResult& r) const { return sweepPlotSvg(r, language); }
        std::optional<std::string> operator()(const RiskResult& r) const { return riskPlotSvg(r, language); }
        // Uses the default ChangeNames::Options, so changes are named as on the command line; the
        // overload with a width asks for Labels.
        std::optional<std::string> operator()(const CompareResult& r) const { return comparePlotSvg(r, language); }
        std::optional<std::string> operator()(const MeasuredResult& r) const { return measuredPlotSvg(r, language); }
        std::optional<std::string> operator()(const HallTableResult&) const { return std::nullopt; }
    };
    return std::visit(Plot{language}, result);
}

// The width is handed on as given, with no clamping at this level.
std::optional<std::string> answerPlot(const analysis::QuestionResult& result, Language language, int width) {
    struct Plot {
        Language language;
        int width;
        std::optional<std::string> operator()(const RunAnswer&) const { return std::nullopt; }
        std::optional<std::string> operator()(const DaysReport& r) const { return daysPlotSvg(r, language, width); }
        std::optional<std::string> operator()(const SweepResult& r) const { return sweepPlotSvg(r, language, width); }
        std::optional<std::string> operator()(const RiskResult& r) const { return riskPlotSvg(r, language, width); }
        std::optional<std::string> operator()(const CompareResult& r) const {
            return comparePlotSvg(r, language, ChangeNames::Labels, width);
        }
        std::optional<std::string> operator()(const MeasuredResult& r) const {
            return measuredPlotSvg(r, language, width);
        }
        std::optional<std::string> operator()(const HallTableResult&) const { return std::nullopt; }
    };
    return std::visit(Plot{language, width}, result);
}

// `seed` must be the one the answer was played with: the first seed comes from the caller and only
// the last is taken from the result. A first seed of 5 and a last of 14 fill {0} with "5" and {1}
// with "14".
std::string csvSeedNote(const analysis::QuestionResult& result, std::uint32_t seed, Language language) {
    const std::string first = std::to_string(seed);
    const std::optional<std::uint32_t> last = analysis::lastSeedOf(result);
    const auto note = [&](std::string_view key) {
        // Without a last seed there is no range to name, and the note stays empty.
        if (!last) return std::string();
        return message(language, key, {first, std::to_string(*last)}) + '\n';
    };
    struct Note {
        // A local struct cannot use the enclosing function's variables, so it holds references to
        // the lambda and to `first`. Both outlive the visit below.
        const decltype(note)& with;
        const std::string& first;
        Language language;
        std::string operator()(const RunAnswer&) const { return {}; }
        // The days answer names one seed, so it does not depend on lastSeedOf.
        std::string operator()(const DaysReport&) const { return message(language, "note.daysSeed", {first}) + '\n'; }
        std::string operator()(const SweepResult&) const { return with("note.sweepSeeds"); }
        std::string operator()(const RiskResult&) const { return with("note.riskSeeds"); }
        std::string operator()(const CompareResult&) const { return with("note.compareSeeds"); }
        std::string operator()(const MeasuredResult&) const { return with("note.measuredSeeds"); }
        std::string operator()(const HallTableResult&) const { return {}; }
    };
    return std::visit(Note{note, first, language}, result);
}

namespace {

// The messages whose argument counts spins in billions ("210.0"); Japanese
// counts them in 億 (hundred millions, "2,100").
constexpr std::pair<std::string_view, std::size_t> kBillionsOfSpins[] = {
    {"error.sweep.spins", 0}, {"error.compare.spins", 0}, {"error.measured.sweepSpins", 2}};

}  // namespace

// The arguments come by value, so the caller's copy keeps the raw texts, which errorJson also
// writes out. The conversion to 億 runs before shownText and thus parses the argument as it was
// given.
std::vector<std::string> usageArguments(Language language, std::string_view key, std::vector<std::string> arguments) {
    if (language == Language::Japanese) {
        for (const auto& [name, at] : kBillionsOfSpins) {
            // The index is checked too, so an error raised with fewer arguments than its message
            // expects is left alone.
            if (key != name || at >= arguments.size()) continue;
            const double billions = parseDecimalText(arguments[at]);
            // One billion is ten 億: "1.23" gives 12.3 and is shown as "12". A text that is not a
            // finite number stays as it was.
            if (std::isfinite(billions)) arguments[at] = groupedNumber(billions * 10, 0);
        }
    }
    for (std::string& a : arguments) a = shownText(a);
    return arguments;
}

std::string usageText(Language language, std::string_view key, const std::vector<std::string>& arguments) {
    // The readings are added to the finished message, because a form's rule message can arrive as
    // one of the arguments. shownText leaves its Japanese characters unchanged, so it can still be
    // found there.
    return withRuleReadings(message(language, key, usageArguments(language, key, arguments)), language);
}

ordered_json errorJson(const analysis::Error& error) {
    ordered_json inner;
    if (error.kind == analysis::ErrorKind::BrokenRule) {
        inner["kind"] = "rule";
        // For a broken rule, `rule` is also the index of the condition it belongs to, so rule 0
        // reports the key of the first condition. It must lie within conditionFields; nothing here
        // checks it.
        inner["field"] = std::string(conditionFields[static_cast<std::size_t>(error.rule)].key);
        inner["rule"] = error.rule;
        inner["message"] = error.message;
        return ordered_json{{"error", std::move(inner)}};
    }
    // Any kind that is neither a broken rule nor a cancellation is reported as usage.
    inner["kind"] = error.kind == analysis::ErrorKind::Cancelled ? "cancelled" : "usage";
    inner["message"] = error.message;
    if (!error.key.empty()) {
        inner["key"] = error.key;
        // These are the raw arguments, so they can differ from what the two wordings show: a count
        // of spins is in billions here and in 億 inside messageJa.
        inner["arguments"] = error.arguments;
        // The same message as the command line words it in each language.
        inner["messageJa"] = usageText(Language::Japanese, error.key, error.arguments);
        inner["messageEn"] = usageText(Language::English, error.key, error.arguments);
    }
    return ordered_json{{"error", std::move(inner)}};
}

namespace {

std::string_view kindName(analysis::OptionKind kind) {
    switch (kind) {
        case analysis::OptionKind::WholeNumber: return "wholeNumber";
        case analysis::OptionKind::Seed: return "seed";
        case analysis::OptionKind::Precision: return "precision";
        case analysis::OptionKind::TextList: return "textList";
        // registryJson filters out or expands the conditions, threads, format and plot options
        // before it calls this, so they do not end up here as "text".
        default: return "text";
    }
}

}  // namespace

ordered_json registryJson() {
    ordered_json questions = ordered_json::array();
    for (const analysis::Question& q : analysis::questions()) {
        ordered_json inputs = ordered_json::array();
        for (const analysis::QuestionOption& o : q.options) {
            using analysis::OptionKind;
            if (o.kind == OptionKind::Threads || o.kind == OptionKind::Format || o.kind == OptionKind::Plot) continue;
            // One option of the registry stands for a whole group of request keys, so it is
            // expanded in place and the inputs keep the order of the options.
            if (o.kind == OptionKind::Conditions) {
                for (const ConditionField& f : conditionFields)
                    inputs.push_back({{"key", f.key}, {"option", f.option}, {"kind", "condition"},
                                      {"default", f.defaultText}, {"help", "help.condition." + std::string(f.option)}});
                inputs.push_back({{"key", "machine"}, {"option", "machine"}, {"kind", "machine"}, {"help", "help.machine"}});
                // Has a lower bound but no upper one, and no default.
                inputs.push_back({{"key", "ballsPer100Yen"}, {"option", "balls-per-100-yen"}, {"kind", "ballsPer100Yen"},
                                  {"least", analysis::leastBallsPer100Yen},
                                  {"help", "help.condition.balls-per-100-yen"}});
                continue;
            }
            ordered_json input{{"key", o.key}, {"option", o.name}, {"kind", kindName(o.kind)}};
            // Missing properties are left out instead of written as empty strings, so a form can
            // test for the key itself.
            if (!o.defaultText.empty()) input["default"] = o.defaultText;
            if (!o.pageText.empty()) input["pageText"] = o.pageText;
            if (!o.valueName.empty()) input["valueName"] = o.valueName;
            if (o.kind == OptionKind::WholeNumber) {
                input["least"] = o.least;
                input["most"] = o.most;
            }
            // The seed's bounds are those of the seed type, not the option's own least and most.
            if (o.kind == OptionKind::Seed) {
                input["least"] = 0;
                input["most"] = analysis::maxSeed;
            }
            input["required"] = o.required;
            input["help"] = o.helpKey;
            inputs.push_back(std::move(input));
        }
        questions.push_back({{"name", q.name}, {"formats", std::vector<std::string>(q.formats.begin(), q.formats.end())},
                             {"manyRuns", q.manyRuns}, {"pageRuns", q.pageRuns}, {"inputs", std::move(inputs)}});
    }
    ordered_json conditions = ordered_json::array();
    for (const ConditionField& f : conditionFields)
        conditions.push_back({{"key", f.key}, {"option", f.option}, {"label", f.label}, {"unit", f.unit},
                              {"defaultText", f.defaultText}});
    return ordered_json{{"questions", std::move(questions)},
                        {"conditions", std::move(conditions)},
                        {"maxRequestBytes", analysis::maxRequestBytes},
                        {"maxTextBytes", analysis::maxTextBytes}};
}

// The steps run in the order plan, seed, announcement, play, and the first failure ends the call.
// A request with both a bad plan and no seed therefore reports the plan's error.
Answered play(const analysis::QuestionRequest& request, const AnswerContext& context) {
    const auto refused = [](const analysis::Error& error) {
        // The error is kept both as text and as an object, so a caller can send the JSON on or
        // look at the kind without parsing it.
        return Answered{std::nullopt, documentText(errorJson(error)), error};
    };
    const auto plan = analysis::planQuestion(request, context.machines);
    if (!plan) return refused(plan.error());
    std::optional<std::uint32_t> seed = context.seed;
    // A seed in the request takes the place of the context's.
    if (request.given("seed")) seed = analysis::parseSeedText(request.text("seed"));
    if (!seed) return refused(analysis::usageError("error.required", "{0} is required, for example {1}", {"--seed", "--seed=N"}));
    // Called only once the plan and the seed are settled, so a refused request announces no runs.
    // Playing can still fail afterwards, for example when it is cancelled.
    if (context.planned) context.planned(analysis::plannedRuns(*plan));
    // Declared at function level because `executor` may refer to it until playQuestion returns.
    analysis::SerialExecutor serial;
    analysis::Executor& executor = context.executor != nullptr ? *context.executor : serial;
    auto result = analysis::playQuestion(*plan, *seed, executor, context.control);
    if (!result) return refused(result.error());
    // Written before the next line moves the result out; the other way round it would render a
    // moved-from value.
    std::string json = answerJson(*result);
    return {std::move(result).value(), std::move(json), std::nullopt};
}

std::string answer(const analysis::QuestionRequest& request, const AnswerContext& context) {
    return play(request, context).json;
}

std::string answer(const nlohmann::json& request, const AnswerContext& context) {
    // The same machine lookup serves reading here and planning in play(), so both steps resolve
    // machines from one source.
    const auto read = analysis::readRequest(request, context.machines);
    // A request that cannot be read gets the same error document as one that fails in play(), so
    // callers handle a single shape.
    if (!read) return documentText(errorJson(read.error()));
    return answer(*read, context);
}

std::string answer(std::string_view request, const AnswerContext& context) {
    const auto read = analysis::readRequest(request, context.machines);
    if (!read) return documentText(errorJson(read.error()));
    // `*read` is a QuestionRequest, which selects the overload that plays, not another round of
    // reading.
    return answer(*read, context);
}

}  // namespace pachisim::render
