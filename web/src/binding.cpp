// The page's requests, read by the registry of questions and answered by
// the renderers (render::play), with what the page shows besides the
// answer's JSON drawn by the render layer.

#include "binding.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pachisim/analysis/registry.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/builtin_machines.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/json_reader.hpp"
#include "pachisim/machine.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/render/answer.hpp"
#include "pachisim/render/compare.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/hall_table.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/measured.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/risk.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"

namespace pachisim::web {
namespace {

using nlohmann::ordered_json;
using render::Language;

// The page's own members of a request, besides the question's inputs.
constexpr std::string_view kChartWidth = "chartWidth";
constexpr std::string_view kMachineJson = "machineJson";
constexpr std::string_view kPart = "part";
constexpr std::string_view kParts = "parts";
constexpr std::string_view kAbout = "about";
// The name under which a request's "machineJson" is played.
constexpr std::string_view kSheetMachine = "sheet";

// One answer as text: one line; bytes that are not UTF-8 become U+FFFD.
std::string textOf(const ordered_json& answer) {
    return answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::string errorText(const analysis::Error& error) { return textOf(render::errorJson(error)); }

// A usage error with its catalogue key, worded in English as the catalogue words it.
analysis::Error usage(std::string_view key, std::vector<std::string> arguments) {
    return analysis::usageError(std::string(key), render::message(Language::English, key), std::move(arguments));
}

// A request read by the program's one reader of JSON text (the machine
// files' too) as nlohmann's value, which the registry reads: the module
// carries no second JSON parser (nlohmann's would cost the first visit
// about 8 KB gzipped). A number keeps its whole value when it has one; any
// other number becomes one that is not whole, which the registry refuses
// as it refuses every number that is not a whole one.
ordered_json asJson(const JsonValue& value) {
    switch (value.kind) {
        case JsonValue::Kind::Null: return nullptr;
        case JsonValue::Kind::Boolean: return value.text == "true";
        case JsonValue::Kind::Number: {
            const analysis::WholeNumberReading n =
                analysis::readWholeNumber(value.text, std::numeric_limits<std::int64_t>::min() / 10,
                                          std::numeric_limits<std::int64_t>::max() / 10);
            if (value.whole && n.problem == analysis::WholeNumberProblem::None) return n.value;
            return 0.5;
        }
        case JsonValue::Kind::String: return value.text;
        case JsonValue::Kind::Array: {
            ordered_json array = ordered_json::array();
            for (const JsonValue& item : value.items) array.push_back(asJson(item));
            return array;
        }
        case JsonValue::Kind::Object: break;
    }
    ordered_json object = ordered_json::object();
    for (std::size_t i = 0; i < value.items.size(); ++i) object[value.names[i]] = asJson(value.items[i]);
    return object;
}

// The page's own member `key` of `request` as a text, held to the
// registry's limit on a text; none when absent; the refusal otherwise.
struct PageText {
    std::optional<std::string> text;
    std::optional<analysis::Error> refused;
};
PageText pageText(const JsonValue& request, std::string_view key) {
    const JsonValue* found = request.member(key);
    if (found == nullptr) return {};
    if (found->kind != JsonValue::Kind::String) return {std::nullopt, usage("error.request.notText", {std::string(key)})};
    if (found->text.size() > analysis::maxTextBytes)
        return {std::nullopt, usage("error.textTooLong", {std::to_string(found->text.size()),
                                                          std::to_string(analysis::maxTextBytes)})};
    return {found->text, std::nullopt};
}

bool isPageMember(std::string_view name) {
    return name == kChartWidth || name == kMachineJson || name == kPart || name == kParts;
}

// The request's question and its inputs, without the page's own members.
ordered_json questionOf(const JsonValue& request) {
    ordered_json object = ordered_json::object();
    for (std::size_t i = 0; i < request.items.size(); ++i)
        if (!isPageMember(request.names[i])) object[request.names[i]] = asJson(request.items[i]);
    return object;
}

// ---- what the page shows besides the answer's JSON

// The day's expected result and the hourly one with their error (about
// 95 %: two standard errors of the days' mean), the deepest drawdown and
// the share of winning days, as the run pane words them; no error for a
// single day.
ordered_json daysTexts(const analysis::DaysReport& report) {
    const analysis::DaysSummary& s = report.summary;
    ordered_json texts;
    texts["meanText"] = render::groupedNumber(s.meanNetGain, 0);
    texts["hourlyText"] = render::groupedNumber(s.hourly, 0);
    const std::int32_t days = report.parameters.dayCount;
    if (days > 1) {
        std::vector<double> gains;
        gains.reserve(report.days.size());
        for (const DayReport& d : report.days) gains.push_back(d.outcome.dayNetGain);
        const analysis::RunSpread spread = analysis::runSpread(gains);
        const double error = analysis::pooledMean(std::span(&spread, 1), days).standardError;
        texts["meanErrorText"] = render::groupedNumber(2 * error, 0);
        texts["hourlyErrorText"] = render::groupedNumber(2 * error / report.parameters.playHours, 0);
    } else {
        texts["meanErrorText"] = nullptr;
        texts["hourlyErrorText"] = nullptr;
    }
    texts["drawdownText"] = render::groupedNumber(s.drawdown.amount, 0);
    texts["winningShareText"] = render::formatFixed(s.winningShare * 100, 1);  // as the days' text writes it
    return texts;
}

// The border table's cells as the command line's table writes them (the
// page's table leaves out the hourly result), the border's texts, and the
// runs that would show every percentile when some are withheld (the same at
// every value).
ordered_json sweepTexts(const analysis::SweepResult& sweep) {
    constexpr std::size_t hourlyColumn = 3;
    ordered_json grid = ordered_json::array();
    for (std::size_t g = 0; g < sweep.values.size(); ++g) {
        std::vector<std::string> cells = render::sweepRowTexts(sweep, g, Language::English);
        cells.erase(cells.begin() + hourlyColumn);
        grid.push_back(std::move(cells));
    }
    ordered_json breakEven = nullptr;
    if (const auto& b = sweep.breakEven) {
        breakEven = {{"valueText", render::breakEvenValueText(sweep, b->value)},
                     {"lowText", render::breakEvenValueText(sweep, b->low)},
                     {"highText", render::breakEvenValueText(sweep, b->high)}};
    }
    ordered_json runsNeeded = nullptr;
    for (const analysis::QuantileEstimate& q : sweep.values.front().percentiles)
        if (!q.shown())
            runsNeeded = std::max(runsNeeded.is_null() ? 0 : runsNeeded.get<std::int64_t>(), q.runsNeeded);
    return {{"grid", std::move(grid)}, {"breakEven", std::move(breakEven)}, {"percentileRunsNeeded", std::move(runsNeeded)}};
}

// Yen as the page shows an amount (whole yen, grouped), and a spin rate
// (two decimals), as the command line's texts write them.
std::optional<std::string> yenText(double yen) { return render::groupedNumber(yen, 0); }
std::optional<std::string> rateText(double rate) { return render::formatFixed(rate, 2); }

// An object of texts by name, null where there is none.
struct NamedText {
    const char* name;
    std::optional<std::string> text;
};
ordered_json textsOf(std::initializer_list<NamedText> texts) {
    ordered_json object = ordered_json::object();
    for (const NamedText& t : texts) object[t.name] = t.text ? ordered_json(*t.text) : ordered_json(nullptr);
    return object;
}

// The cash needed at each percentile (none where the runs are too few to
// say it), each bankroll, and the conditions the first screen names.
ordered_json riskTexts(const analysis::RiskResult& risk) {
    const auto need = [&](std::size_t k) -> std::optional<std::string> {
        const analysis::QuantileEstimate& q = risk.need().percentiles[k];
        if (!q.shown()) return std::nullopt;
        return yenText(q.value);
    };
    ordered_json texts = textsOf({{"spinRate", rateText(risk.parameters.spinRate)},
                                  {"exchangeRate", rateText(risk.parameters.exchangeRate)}});
    texts["cashNeeded"] = textsOf({{"p50", need(0)}, {"p90", need(1)}, {"p95", need(2)}, {"p99", need(3)}});
    ordered_json& bankrolls = texts["bankrolls"] = ordered_json::array();
    for (const analysis::Ruin& ruin : risk.ruin) bankrolls.push_back(*yenText(ruin.bankroll));
    return texts;
}

ordered_json compareTexts(const analysis::CompareResult& compare) {
    const analysis::Difference& d = compare.difference;
    return textsOf({{"mean", yenText(d.mean)}, {"low", yenText(d.low)}, {"high", yenText(d.high)}});
}

// The rates measured and the border (none without one), with the
// interval of the border the sweep found.
ordered_json measuredTexts(const analysis::MeasuredResult& m) {
    const analysis::BreakEven* sweep = m.sweep && m.sweep->breakEven ? &*m.sweep->breakEven : nullptr;
    return textsOf({{"measured", rateText(m.measuredRate)},
                    {"low95", rateText(m.low95)},
                    {"high95", rateText(m.high95)},
                    {"breakEven", m.breakEven ? rateText(*m.breakEven) : std::nullopt},
                    {"breakEvenLow", sweep ? rateText(sweep->low) : std::nullopt},
                    {"breakEvenHigh", sweep ? rateText(sweep->high) : std::nullopt}});
}

ordered_json tableTexts(const analysis::HallTableResult& table) {
    ordered_json rows = ordered_json::array();
    for (std::size_t r = 0; r < analysis::hallBallsPer100Yen.size(); ++r) {
        ordered_json row = ordered_json::array();
        for (std::size_t c = 0; c < analysis::hallSavedBalls.size(); ++c) {
            const render::HallCellTexts cell =
                render::hallCellTexts(table.cells[analysis::hallSavedBalls.size() * r + c], table.parameters.playHours);
            row.push_back({{"border", cell.border},
                           {"low", cell.low},
                           {"high", cell.high},
                           {"hourly", cell.hourly},
                           {"hourlyError", cell.hourlyError}});
        }
        rows.push_back(std::move(row));
    }
    ordered_json texts = textsOf({{"spinRate", rateText(table.parameters.spinRate)}});
    texts["cells"] = std::move(rows);
    return texts;
}

// The texts of a result's figures as the page shows them, besides the
// JSON, set in `page`: a question without a pane of its own needs none.
struct PageTexts {
    ordered_json& page;

    template <class Draw>
    static ordered_json inBoth(const char* name, const Draw& draw) {
        return {{"ja", {{name, draw(Language::Japanese)}}}, {"en", {{name, draw(Language::English)}}}};
    }

    template <class Result>
    void operator()(const Result&) const {}
    void operator()(const analysis::DaysReport& r) const { page["texts"] = daysTexts(r); }
    void operator()(const analysis::SweepResult& r) const { page["texts"] = sweepTexts(r); }
    void operator()(const analysis::RiskResult& r) const {
        page["shares"] = inBoth("ruin", [&](Language l) { return render::ruinShareTexts(r, l); });
        page["texts"] = riskTexts(r);
    }
    void operator()(const analysis::CompareResult& r) const { page["texts"] = compareTexts(r); }
    void operator()(const analysis::MeasuredResult& r) const {
        page["shares"] = inBoth("aboveBreakEven", [&](Language l) { return render::aboveBreakEvenText(r, l); });
        page["texts"] = measuredTexts(r);
    }
    void operator()(const analysis::HallTableResult& r) const { page["texts"] = tableTexts(r); }
};

// The page's answer: {"report": the bytes of --format=json, then the plot
// drawn for the page's chart boxes `width` wide in both languages, where the
// question has one, and the texts of its figures}.
std::string pageAnswer(const analysis::QuestionResult& result, const std::string& report, int width) {
    ordered_json page;
    if (auto ja = render::answerPlot(result, Language::Japanese, width)) {
        page["svgJa"] = std::move(*ja);
        page["svgEn"] = *render::answerPlot(result, Language::English, width);
    }
    std::visit(PageTexts{page}, result);
    std::string out = "{\"report\":" + report;
    if (page.is_null()) return out + "}";
    return out + "," + textOf(page).substr(1);
}

// ---- risk in parts

// Part k of n of `runs` runs: runs k * runs / n to (k + 1) * runs / n - 1.
std::int64_t partStart(std::int64_t runs, std::int64_t k, std::int64_t n) { return k * runs / n; }

// The bytes of each run's days: cumulative net gains, then cash needed.
std::size_t runBytes(const analysis::RiskPlan& plan) {
    return 2 * static_cast<std::size_t>(plan.parameters.dayCount) * sizeof(double);
}

const analysis::Error cancelledError{analysis::ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};

// ---- what the page asks before any question

std::string machinesAnswer() {
    const double exchangeRate = parseDecimalText(defaultParameterTexts().texts[indexOf(Condition::ExchangeRate)]);
    using render::jsonNumber;
    ordered_json list = ordered_json::array();
    for (const BuiltinMachine& b : builtinMachines()) {
        const Machine& machine = **analysis::builtinMachineLookup(b.id);
        const MachineDescription& d = machine.description;
        ordered_json entry;
        entry["id"] = b.id;
        entry["name"] = b.name;
        entry["normalOdds"] = jsonNumber(d.normalOdds);
        entry["ballsPerRound"] = jsonNumber(d.ballsPerRound);
        if (const auto e = expectedValues(machine, d.ballsPerRound, 0)) {
            entry["ballsPerFirstHit"] = jsonNumber(e->ballsPerFirstHit);
            entry["continuation"] = jsonNumber(e->continuation);
            entry["borderOwnBalls"] = jsonNumber(e->borderOwnBalls);
            entry["borderCash"] = jsonNumber(cashBorder(*e, exchangeRate));
        }
        entry["machine"] = render::machineJson(d);
        list.push_back(std::move(entry));
    }
    return textOf(list);
}

// The request's answer (or, with `parts`, the merge of its parts).
std::string answer(std::string_view text, const Progress& progress, std::string* part, const std::string_view* parts) {
    if (text.size() > analysis::maxRequestBytes)
        return errorText(usage("error.request.tooLarge", {std::to_string(text.size()), std::to_string(analysis::maxRequestBytes)}));
    const std::optional<JsonValue> read = readJson(text);
    if (!read || read->kind != JsonValue::Kind::Object) return errorText(analysis::readRequest(ordered_json()).error());
    if (read->items.size() == 1 && read->names[0] == kAbout) {
        const std::string& about = read->items[0].text;
        if (about == "machines") return machinesAnswer();
    }
    ordered_json request = questionOf(*read);
    const PageText width = pageText(*read, kChartWidth);
    const PageText machineJson = pageText(*read, kMachineJson);
    const PageText k = pageText(*read, kPart);
    const PageText n = pageText(*read, kParts);
    for (const PageText* t : {&width, &machineJson, &k, &n})
        if (t->refused) return errorText(*t->refused);

    // The machine-sheet form's machine, played as the machine named "sheet".
    const Machine* sheet = nullptr;
    if (machineJson.text) {
        const MachineAnswer given = machineFromJson(*machineJson.text);
        if (given.machine == nullptr) return given.error;
        sheet = given.machine;
        request["machine"] = kSheetMachine;
    }
    render::AnswerContext context;
    context.machines = [sheet](std::string_view name) -> analysis::Outcome<const Machine*> {
        if (sheet != nullptr && name == kSheetMachine) return sheet;
        return analysis::builtinMachineLookup(name);
    };
    const auto question = analysis::readRequest(request, context.machines);
    if (!question) return errorText(question.error());
    const analysis::QuestionRequest& asked = *question;

    // Whole digits, held to the widths a plot is drawn for; none (or anything else): render::plotWidth.
    const analysis::WholeNumberReading digits = analysis::readWholeNumber(width.text.value_or(""), 0, 9999999);
    const int chartWidth = width.text && digits.problem == analysis::WholeNumberProblem::None
                               ? render::plotWidthFor(static_cast<int>(digits.value))
                               : render::plotWidth;

    const bool split = k.text || n.text || parts != nullptr;
    if (!split) {
        std::int64_t total = 0;
        std::int64_t done = 0;
        if (progress) {
            context.planned = [&total](std::uint64_t runs) { total = static_cast<std::int64_t>(runs); };
            context.control.runDone = [&] { progress(++done, total); };
        }
        const render::Answered answered = render::play(asked, context);
        if (!answered.result) return errorText(*answered.error);
        return pageAnswer(*answered.result, answered.json, chartWidth);
    }

    // Risk in parts: each part plays its range of runs, and the merge puts
    // their money together in run order.
    const analysis::Error partError = usage("error.request.part", {std::to_string(maxParts)});
    if (asked.question->id != analysis::QuestionId::Risk || asked.given("precision")) return errorText(partError);
    const auto planned = analysis::planQuestion(asked, context.machines);
    if (!planned) return errorText(planned.error());
    const analysis::RiskPlan& plan = std::get<analysis::RiskQuestion>(*planned).plan;
    const std::optional<std::uint32_t> seed = analysis::parseSeedText(asked.text("seed"));
    if (!seed)
        return errorText(analysis::usageError("error.required", render::message(Language::English, "error.required"),
                                              {"--seed", "--seed=N"}));
    const std::size_t days = static_cast<std::size_t>(plan.parameters.dayCount);
    const std::size_t bytes = runBytes(plan);
    analysis::SerialExecutor executor;
    if (parts != nullptr) {
        if (k.text || n.text) return errorText(partError);
        const std::size_t expected = static_cast<std::size_t>(plan.runs) * bytes;
        if (parts->size() != expected)
            return errorText(usage("error.request.parts", {std::to_string(parts->size()), std::to_string(expected)}));
        std::vector<analysis::RunMoney> runs(static_cast<std::size_t>(plan.runs));
        const char* in = parts->data();
        for (analysis::RunMoney& money : runs) {
            money.cumulative.resize(days);
            money.need.resize(days);
            std::memcpy(money.cumulative.data(), in, days * sizeof(double));
            std::memcpy(money.need.data(), in + days * sizeof(double), days * sizeof(double));
            in += bytes;
        }
        const analysis::QuestionResult result{analysis::summarizeRisk(plan, *seed, runs, executor)};
        return pageAnswer(result, render::answerJson(result), chartWidth);
    }
    const analysis::WholeNumberReading count = analysis::readWholeNumber(n.text.value_or(""), 1, maxParts);
    const analysis::WholeNumberReading index =
        analysis::readWholeNumber(k.text.value_or(""), 0, count.problem == analysis::WholeNumberProblem::None ? count.value - 1 : -1);
    if (part == nullptr || !n.text || !k.text || count.problem != analysis::WholeNumberProblem::None ||
        index.problem != analysis::WholeNumberProblem::None)
        return errorText(partError);
    const std::int64_t from = partStart(plan.runs, index.value, count.value);
    const std::int64_t to = partStart(plan.runs, index.value + 1, count.value);
    std::int64_t done = 0;
    analysis::RunControl control;
    if (progress) control.runDone = [&] { progress(++done, to - from); };
    const auto runs = analysis::playRiskRuns(plan, *seed, from, to, executor, control);
    if (!runs) return errorText(cancelledError);
    part->resize(runs->size() * bytes);
    char* out = part->data();
    for (const analysis::RunMoney& money : *runs) {
        std::memcpy(out, money.cumulative.data(), days * sizeof(double));
        std::memcpy(out + days * sizeof(double), money.need.data(), days * sizeof(double));
        out += bytes;
    }
    return "";
}

}  // namespace

std::string answerJson(std::string_view request, const Progress& progress, std::string* part) {
    if (part != nullptr) part->clear();
    return answer(request, progress, part, nullptr);
}

std::string mergeJson(std::string_view request, std::string_view parts) { return answer(request, {}, nullptr, &parts); }

MachineAnswer machineFromJson(std::string_view json) {
    static std::shared_ptr<const Machine> last;
    auto read = readMachineJson(json);
    if (const auto* e = std::get_if<MachineFileError>(&read)) {
        const auto worded = [&](Language language) {
            const std::string problem = render::message(language, e->messageKey, e->arguments);
            return e->key.empty() ? problem : e->key + ": " + problem;
        };
        return {nullptr, textOf(ordered_json{{"error", {{"kind", "machineField"}, {"key", e->key},
                                                         {"messageKey", e->messageKey},
                                                         {"messageJa", worded(Language::Japanese)},
                                                         {"messageEn", worded(Language::English)}}}})};
    }
    last = compileMachine(std::get<MachineDescription>(read));
    return {last.get(), {}};
}

}  // namespace pachisim::web
