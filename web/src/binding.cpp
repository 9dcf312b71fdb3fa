// The page's requests, answered as JSON from the analysis library and its
// renderers (nlohmann's ordered JSON, as every answer of the program).

#include "binding.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "pachisim/analysis/compare.hpp"
#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/hall_table.hpp"
#include "pachisim/analysis/measured.hpp"
#include "pachisim/analysis/registry.hpp"
#include "pachisim/analysis/risk.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/builtin_machines.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/json_reader.hpp"
#include "pachisim/machine.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/compare.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/hall_table.hpp"
#include "pachisim/render/measured.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/risk.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"

namespace pachisim::web {
namespace {

using nlohmann::ordered_json;

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// One answer as text: one line; bytes that are not UTF-8 become U+FFFD.
std::string textOf(const ordered_json& answer) {
    return answer.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

ordered_json errorValue(const analysis::Error& error) {
    ordered_json e;
    if (error.kind == analysis::ErrorKind::BrokenRule) {
        e["kind"] = "rule";
        e["field"] = conditionFields[static_cast<std::size_t>(error.rule)].key;
        e["rule"] = error.rule;
    } else {
        e["kind"] = error.kind == analysis::ErrorKind::Cancelled ? "cancelled" : "usage";
    }
    e["message"] = error.message;
    if (error.kind == analysis::ErrorKind::Usage && !error.key.empty()) {
        // The same message as the command line words it in each language,
        // and its key and arguments, for a front end that words it itself.
        e["key"] = error.key;
        e["arguments"] = error.arguments;
        e["messageJa"] = render::message(render::Language::Japanese, error.key, error.arguments);
        e["messageEn"] = render::message(render::Language::English, error.key, error.arguments);
    }
    return e;
}

std::string errorJson(const analysis::Error& error) { return textOf(ordered_json{{"error", errorValue(error)}}); }

std::string kindError(std::string_view kind) { return textOf(ordered_json{{"error", {{"kind", kind}}}}); }

// A usage error with its catalogue key, worded in English as the catalogue words it.
std::string usageJson(std::string_view key, std::vector<std::string> arguments) {
    return errorJson(
        analysis::usageError(std::string(key), render::message(render::Language::English, key), std::move(arguments)));
}

// FNV-1a over the bits of 64-bit words.
struct Digest {
    std::uint64_t state = 0xcbf29ce484222325u;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            state ^= (word >> (8 * i)) & 0xffu;
            state *= 0x100000001b3u;
        }
    }
    void add(double value) {
        std::uint64_t word;
        std::memcpy(&word, &value, sizeof word);
        add(word);
    }
    std::string hex() const {
        std::string text(16, '0');
        for (int i = 0; i < 16; ++i) text[static_cast<std::size_t>(15 - i)] = "0123456789abcdef"[(state >> (4 * i)) & 0xfu];
        return text;
    }
};

ordered_json figures(const RunResults& results) {
    const auto values = figuresInOrder(results);
    ordered_json json = ordered_json::object();
    for (std::size_t i = 0; i < figureCount; ++i) json[std::string(figureFields[i].key)] = values[i];
    return json;
}

// A count: plain digits, at most 7 of them, from `least` to `most`.
bool parseRuns(std::string_view text, std::int64_t least, std::int64_t most, std::int64_t& runs) {
    text = trimmed(text);
    if (text.empty() || text.size() > 7) return false;
    runs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        runs = runs * 10 + (c - '0');
    }
    return runs >= least && runs <= most;
}



// The request's run count by the command line's whole-number rule; false
// with the refusal (its usage error, as --runs words it) otherwise.
bool readRuns(std::string_view text, std::int64_t least, std::int64_t most, std::int64_t& runs, std::string& refused) {
    const auto n = analysis::wholeNumberOption("runs", text, least, most);
    if (!n) {
        refused = errorJson(n.error());
        return false;
    }
    runs = *n;
    return true;
}

// The request's seed by the command line's rule; false with the refusal
// {"error":{"kind":"seed", and the usage error's key, arguments and words}}.
bool readSeed(std::string_view text, std::uint32_t& seed, std::string& refused) {
    if (const auto n = analysis::parseSeedText(text)) {
        seed = *n;
        return true;
    }
    ordered_json e = errorValue(analysis::wholeNumberOption("seed", text, 0, analysis::maxSeed).error());
    e["kind"] = "seed";
    refused = textOf(ordered_json{{"error", std::move(e)}});
    return false;
}

// Counts the runs done for `progress`, if there is one.
analysis::RunControl controlOf(const Progress& progress, std::int64_t total, std::int64_t& done) {
    analysis::RunControl control;
    if (progress) control.runDone = [&progress, &done, total] { progress(++done, total); };
    return control;
}

bool otherMachine(const Machine* machine) { return machine != nullptr && !sameMachine(*machine, defaultMachine()); }

// The machine's description as the command line's --machine gives it.
ordered_json machineOf(const Machine& machine) { return render::machineJson(machine.description); }

// `document` as the command line's --machine gives it: unchanged for
// ミラクシオ, otherwise with the machine's description as its first member.
ordered_json onMachine(ordered_json document, const Machine* machine) {
    if (!otherMachine(machine) || !document.is_object()) return document;
    ordered_json out;
    out["machine"] = machineOf(*machine);
    for (auto& member : document.items()) out[member.key()] = std::move(member.value());
    return out;
}

// The shared form of the analyses' answers.
// `shares`: the answer's shares as the command line's text writes them, in
// each language ({"ja": ..., "en": ...}), so that the page shows no share of
// its own rounding.
std::string analysisJson(ordered_json report, const Machine* machine, std::string svgJa, std::string svgEn,
                         ordered_json shares = nullptr) {
    ordered_json answer{
        {"report", onMachine(std::move(report), machine)}, {"svgJa", std::move(svgJa)}, {"svgEn", std::move(svgEn)}};
    if (!shares.is_null()) answer["shares"] = std::move(shares);
    return textOf(answer);
}

// The width the charts of the answer being made are drawn for.
int chartWidth = render::plotWidth;

// Every text of a request, with the first refusal: a value that is not a
// text, or a text longer than maxTextBytes (before any rule reads it).
struct Texts {
    std::string refused;
    std::vector<std::pair<std::string, std::string>> values;  // name, text

    std::string_view operator[](std::string_view name) const {
        for (const auto& [key, value] : values) {
            if (key == name) return value;
        }
        return {};
    }
};

Texts readTexts(const JsonValue& request, std::initializer_list<std::string_view> names) {
    Texts texts;
    for (const std::string_view name : names) {
        const JsonValue* value = request.member(name);
        if (value == nullptr) {
            texts.values.emplace_back(name, "");
            continue;
        }
        if (value->kind != JsonValue::Kind::String) return {usageJson("error.request.text", {std::string(name)}), {}};
        if (value->text.size() > maxTextBytes) {
            return {usageJson("error.textTooLong", {std::to_string(value->text.size()), std::to_string(maxTextBytes)}),
                    {}};
        }
        texts.values.emplace_back(name, value->text);
    }
    return texts;
}

// The eight condition texts of `member` ("conditions" or "conditionsB")
// by their keys, the others at their default texts, on `machine`; the
// refusal otherwise.
std::string readConditions(const JsonValue& request, std::string_view member, const Machine* machine,
                           ParameterTexts& texts) {
    texts = defaultParameterTexts();
    texts.machine = machine;
    const JsonValue* found = request.member(member);
    if (found == nullptr) return "";
    if (found->kind != JsonValue::Kind::Object) return usageJson("error.request.text", {std::string(member)});
    for (std::size_t k = 0; k < found->items.size(); ++k) {
        const std::string& key = found->names[k];
        const JsonValue& value = found->items[k];
        std::size_t index = conditionCount;
        for (std::size_t i = 0; i < conditionCount; ++i) {
            if (conditionFields[i].key == key) index = i;
        }
        if (index == conditionCount) return usageJson("error.request.condition", {render::shownText(key)});
        if (value.kind != JsonValue::Kind::String) return usageJson("error.request.text", {render::shownText(key)});
        if (value.text.size() > maxTextBytes) {
            return usageJson("error.textTooLong", {std::to_string(value.text.size()), std::to_string(maxTextBytes)});
        }
        texts.texts[index] = value.text;
    }
    return "";
}

// N balls for 100 yen ("balls", "ballsB"), when given, as the exchange
// rate of `texts` by the command line's rule (--balls-per-100-yen): its
// shortest text, which the decimal rule reads back as the same number.
std::string ballsPer100Yen(std::string_view balls, ParameterTexts& texts) {
    if (balls.empty()) return "";
    const auto rate = analysis::ballsPer100YenRate(balls, false);
    if (!rate) return errorJson(rate.error());
    texts.texts[indexOf(Condition::ExchangeRate)] = render::formatNumber(*rate);
    return "";
}

// ---- run

std::string runAnswer(const ParameterTexts& texts, std::string_view seedText) {
    const auto parameters = analysis::checkedParameters(texts);
    if (!parameters) return errorJson(parameters.error());
    std::uint32_t seed = 0;
    if (std::string refused; !readSeed(seedText, seed, refused)) return refused;

    const analysis::DaysReport report = analysis::analyzeDays(*parameters, seed);
    Digest digest;
    for (const DayReport& d : report.days) {
        digest.add(static_cast<std::uint64_t>(d.day));
        for (const double value : {d.spins, d.firstHits, d.longestChain, d.outcome.ballBalance,
                                   d.outcome.lowestBalance, d.outcome.dayInvestment, d.outcome.dayNetGain}) {
            digest.add(value);
        }
    }
    for (const double value : report.cumulative) digest.add(value);

    using render::jsonNumber;
    ordered_json json;
    if (otherMachine(texts.machine)) json["machine"] = machineOf(*texts.machine);
    json["seed"] = seed;
    json["days"] = parameters->dayCount;
    json["results"] = figures(report.summary.results);
    const RunTally& t = report.tally;
    json["tally"] = {{"firstHits", jsonNumber(t.firstHits)},         {"totalPayoutBalls", jsonNumber(t.totalPayoutBalls)},
                     {"longestChain", jsonNumber(t.longestChain)},   {"bestWin", jsonNumber(t.bestWin)},
                     {"maxInvestment", jsonNumber(t.maxInvestment)}, {"sumInvestment", jsonNumber(t.sumInvestment)},
                     {"sumNetGain", jsonNumber(t.sumNetGain)}};

    const analysis::DaysSummary& s = report.summary;
    ordered_json summary;
    summary["worstDay"] = s.worstDay;
    summary["worstNetGain"] = jsonNumber(s.worstNetGain);
    summary["winningDays"] = s.winningDays;
    summary["winningShare"] = jsonNumber(s.winningShare);
    ordered_json percentiles = ordered_json::object();
    for (std::size_t i = 0; i < analysis::dayPercentiles.size(); ++i) {
        percentiles["p" + std::to_string(analysis::dayPercentiles[i])] = jsonNumber(s.percentiles[i]);
    }
    summary["percentiles"] = std::move(percentiles);
    summary["drawdown"] = {{"amount", jsonNumber(s.drawdown.amount)},
                           {"peakDay", s.drawdown.peakDay},
                           {"troughDay", s.drawdown.troughDay},
                           {"peakValue", jsonNumber(s.drawdown.peakValue)},
                           {"troughValue", jsonNumber(s.drawdown.troughValue)},
                           {"amountText", render::groupedNumber(s.drawdown.amount, 0)}};
    summary["meanNetGain"] = jsonNumber(s.meanNetGain);
    summary["hourly"] = jsonNumber(s.hourly);
    // The day's expected result and the hourly one with their error (about
    // 95 %: two standard errors of the days' mean), as the page shows them;
    // none for a single day.
    std::vector<double> gains;
    gains.reserve(report.days.size());
    for (const DayReport& d : report.days) gains.push_back(d.outcome.dayNetGain);
    const std::int32_t dayTotal = parameters->dayCount;
    summary["meanText"] = render::groupedNumber(s.meanNetGain, 0);
    summary["hourlyText"] = render::groupedNumber(s.hourly, 0);
    if (dayTotal > 1) {
        const analysis::RunSpread spread = analysis::runSpread(gains);
        const double error = analysis::pooledMean(std::span(&spread, 1), dayTotal).standardError;
        summary["meanErrorText"] = render::groupedNumber(2 * error, 0);
        summary["hourlyErrorText"] = render::groupedNumber(2 * error / parameters->playHours, 0);
    } else {
        summary["meanErrorText"] = nullptr;
        summary["hourlyErrorText"] = nullptr;
    }
    json["summary"] = std::move(summary);
    json["check"] = digest.hex();
    json["svg"] = render::daysPlotSvg(report, render::Language::English, chartWidth);
    json["svgJa"] = render::daysPlotSvg(report, render::Language::Japanese, chartWidth);
    return textOf(json);
}

// ---- sweep

std::string sweepAnswer(const ParameterTexts& texts, const Texts& t, const Progress& progress) {
    // The spin rate is what varies; the other fields are judged first.
    ParameterTexts conditions = texts;
    conditions.texts[indexOf(Condition::SpinRate)] = std::string(conditionFields[1].defaultText);
    if (const auto parameters = analysis::checkedParameters(conditions); !parameters) {
        return errorJson(parameters.error());
    }
    std::int64_t runs = 0;
    if (std::string refused; !readRuns(t["runs"], 1, analysis::maxSweepRuns, runs, refused)) return refused;
    const auto vary = analysis::parseVary(std::string(conditionFields[1].option) + '=' + std::string(trimmed(t["from"])) +
                                          ':' + std::string(trimmed(t["to"])) + ':' + std::string(trimmed(t["step"])));
    if (!vary) return errorJson(vary.error());
    const auto plan = analysis::planSweep(texts, *vary, runs);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (std::string refused; !readSeed(t["seed"], seed, refused)) return refused;

    const std::int64_t total = static_cast<std::int64_t>(plan->gridParameters.size()) * runs;
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto sweep = analysis::runSweep(*plan, seed, executor, controlOf(progress, total, done));
    if (!sweep) return errorJson(sweep.error());

    using render::jsonNumber;
    ordered_json grid = ordered_json::array();
    for (std::size_t g = 0; g < sweep->values.size(); ++g) {
        const analysis::ValueStatistics& v = sweep->values[g];
        ordered_json value;
        value["text"] = sweep->vary.grid[g].text;
        value["value"] = jsonNumber(sweep->vary.grid[g].value);
        value["mean"] = jsonNumber(v.daily.mean);
        value["standardError"] = jsonNumber(v.daily.standardError);
        value["hourly"] = jsonNumber(v.hourly);
        // A percentile the runs are too few for is null, shown "-".
        for (std::size_t i = 0; i < analysis::runPercentiles.size(); ++i) {
            const std::optional<double> p = v.percentiles[i].shown();
            value["p" + std::to_string(analysis::runPercentiles[i])] = p ? jsonNumber(*p) : ordered_json(nullptr);
        }
        value["aheadShare"] = jsonNumber(v.aheadShare);
        // As the command line's table rounds them for reading.
        ordered_json shown = ordered_json::array();
        shown.push_back(render::formatFixed(v.daily.mean, 0));
        shown.push_back(render::formatFixed(v.daily.standardError, 1));
        for (const analysis::QuantileEstimate& q : v.percentiles)
            shown.push_back(q.shown() ? render::formatFixed(q.value, 0) : "-");
        shown.push_back(render::formatFixed(100 * v.aheadShare, 0) + "%");
        value["texts"] = std::move(shown);
        grid.push_back(std::move(value));
    }
    ordered_json breakEven = nullptr;
    if (const auto& b = sweep->breakEven) {
        breakEven = {{"value", jsonNumber(b->value)},
                     {"low", jsonNumber(b->low)},
                     {"high", jsonNumber(b->high)},
                     {"lowAtGridEnd", b->lowAtGridEnd},
                     {"highAtGridEnd", b->highAtGridEnd},
                     {"crossings", static_cast<std::int64_t>(b->crossings)},
                     {"valueText", render::breakEvenValueText(*sweep, b->value)},
                     {"lowText", render::breakEvenValueText(*sweep, b->low)},
                     {"highText", render::breakEvenValueText(*sweep, b->high)},
                     {"intervalText", render::breakEvenIntervalText(*sweep, *b, render::Language::English)}};
    }
    // With some percentile withheld (the same at every value), the runs that show them all.
    ordered_json percentileRunsNeeded = nullptr;
    for (const analysis::QuantileEstimate& q : sweep->values.front().percentiles)
        if (!q.shown())
            percentileRunsNeeded = std::max(percentileRunsNeeded.is_null() ? 0 : percentileRunsNeeded.get<std::int64_t>(),
                                            q.runsNeeded);
    return textOf(ordered_json{{"seed", seed},
                               {"runs", runs},
                               {"days", sweep->base.dayCount},
                               {"grid", std::move(grid)},
                               {"percentileRunsNeeded", std::move(percentileRunsNeeded)},
                               {"breakEven", std::move(breakEven)},
                               {"svg", render::sweepPlotSvg(*sweep, render::Language::English, chartWidth)},
                               {"svgJa", render::sweepPlotSvg(*sweep, render::Language::Japanese, chartWidth)}});
}

// ---- risk, whole or in parts

// A risk request that passed every check, or the answer that refuses it.
struct RiskRequest {
    std::optional<analysis::RiskPlan> plan;
    std::uint32_t seed = 0;
    std::string refused;
};

RiskRequest riskRequest(const ParameterTexts& texts, const Texts& t) {
    RiskRequest request;
    if (const auto parameters = analysis::checkedParameters(texts); !parameters) {
        return {{}, 0, errorJson(parameters.error())};
    }
    std::int64_t runs = 0;
    if (std::string refused; !readRuns(t["runs"], 1, analysis::maxRiskRuns, runs, refused)) return {{}, 0, refused};
    auto bankrolls = analysis::parseBankrolls(trimmed(t["bankrolls"]));
    if (!bankrolls) return {{}, 0, errorJson(bankrolls.error())};
    auto plan = analysis::planRisk(texts, runs, std::move(bankrolls).value());
    if (!plan) return {{}, 0, errorJson(plan.error())};
    if (std::string refused; !readSeed(t["seed"], request.seed, refused)) return {{}, 0, refused};
    request.plan = std::move(plan).value();
    return request;
}

std::string riskAnswer(const analysis::RiskResult& risk, const Machine* machine) {
    return analysisJson(render::riskDocument(risk), machine, render::riskPlotSvg(risk, render::Language::Japanese, chartWidth),
                        render::riskPlotSvg(risk, render::Language::English, chartWidth),
                        {{"ja", {{"ruin", render::ruinShareTexts(risk, render::Language::Japanese)}}},
                         {"en", {{"ruin", render::ruinShareTexts(risk, render::Language::English)}}}});
}

// Part k of n of `runs` runs: runs k * runs / n to (k + 1) * runs / n - 1.
std::int64_t partStart(std::int64_t runs, std::int64_t k, std::int64_t n) { return k * runs / n; }

// The bytes of each run's days: cumulative net gains, then cash needed.
std::size_t runBytes(const analysis::RiskPlan& plan) {
    return 2 * static_cast<std::size_t>(plan.parameters.dayCount) * sizeof(double);
}

const analysis::Error cancelledError{analysis::ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};

std::string riskAnswer(const ParameterTexts& texts, const Texts& t, const Progress& progress, std::string* part) {
    const RiskRequest request = riskRequest(texts, t);
    if (!request.plan) return request.refused;
    const analysis::RiskPlan& plan = *request.plan;
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    if (part == nullptr) {
        const auto risk = analysis::runRisk(plan, request.seed, executor, controlOf(progress, plan.runs, done));
        if (!risk) return errorJson(risk.error());
        return riskAnswer(*risk, texts.machine);
    }
    std::int64_t k = 0;
    std::int64_t n = 0;
    if (!parseRuns(t["parts"], 1, maxParts, n) || !parseRuns(t["part"], 0, n - 1, k)) {
        return usageJson("error.request.part", {std::to_string(maxParts)});
    }
    const std::int64_t from = partStart(plan.runs, k, n);
    const std::int64_t to = partStart(plan.runs, k + 1, n);
    const auto runs = analysis::playRiskRuns(plan, request.seed, from, to, executor, controlOf(progress, to - from, done));
    if (!runs) return errorJson(cancelledError);
    const std::size_t days = static_cast<std::size_t>(plan.parameters.dayCount);
    part->resize(runs->size() * runBytes(plan));
    char* out = part->data();
    for (const analysis::RunMoney& money : *runs) {
        std::memcpy(out, money.cumulative.data(), days * sizeof(double));
        std::memcpy(out + days * sizeof(double), money.need.data(), days * sizeof(double));
        out += runBytes(plan);
    }
    return "";
}

std::string riskMerge(const ParameterTexts& texts, const Texts& t, std::string_view parts) {
    const RiskRequest request = riskRequest(texts, t);
    if (!request.plan) return request.refused;
    const analysis::RiskPlan& plan = *request.plan;
    const std::size_t bytes = runBytes(plan);
    const std::size_t expected = static_cast<std::size_t>(plan.runs) * bytes;
    if (parts.size() != expected) {
        return usageJson("error.request.parts", {std::to_string(parts.size()), std::to_string(expected)});
    }
    const std::size_t days = static_cast<std::size_t>(plan.parameters.dayCount);
    std::vector<analysis::RunMoney> runs(static_cast<std::size_t>(plan.runs));
    const char* in = parts.data();
    for (analysis::RunMoney& money : runs) {
        money.cumulative.resize(days);
        money.need.resize(days);
        std::memcpy(money.cumulative.data(), in, days * sizeof(double));
        std::memcpy(money.need.data(), in + days * sizeof(double), days * sizeof(double));
        in += bytes;
    }
    analysis::SerialExecutor executor;
    return riskAnswer(analysis::summarizeRisk(plan, request.seed, runs, executor), texts.machine);
}

// ---- A against B

std::string compareAnswer(const ParameterTexts& texts, std::string_view changesText, const Texts& t,
                          const Progress& progress) {
    if (const auto parameters = analysis::checkedParameters(texts); !parameters) return errorJson(parameters.error());
    std::int64_t runs = 0;
    if (std::string refused; !readRuns(t["runs"], 2, analysis::maxCompareRuns, runs, refused)) return refused;
    std::vector<std::string> changes;
    while (!changesText.empty()) {
        const std::size_t end = changesText.find('\n');
        const std::string_view line = trimmed(changesText.substr(0, end));
        if (!line.empty()) changes.emplace_back(line);
        if (end == std::string_view::npos) break;
        changesText.remove_prefix(end + 1);
    }
    const auto plan = analysis::planCompare(texts, changes, runs);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (std::string refused; !readSeed(t["seed"], seed, refused)) return refused;

    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto compare = analysis::runCompare(*plan, seed, executor, controlOf(progress, plan->runs, done));
    if (!compare) return errorJson(compare.error());
    return analysisJson(render::compareDocument(*compare), texts.machine,
                        render::comparePlotSvg(*compare, render::Language::Japanese, render::ChangeNames::Labels, chartWidth),
                        render::comparePlotSvg(*compare, render::Language::English, render::ChangeNames::Labels, chartWidth));
}

// B given as its eight texts (B's days are A's): a broken rule of B is the
// error with "side":"b"; otherwise A against A with B's differing texts.
std::string compareSidesAnswer(const ParameterTexts& a, const ParameterTexts& b, const Texts& t,
                               const Progress& progress) {
    if (const auto parameters = analysis::checkedParameters(a); !parameters) return errorJson(parameters.error());
    ParameterTexts sideB = b;
    const std::size_t days = indexOf(Condition::DayCount);
    sideB.texts[days] = a.texts[days];
    if (const auto parameters = analysis::checkedParameters(sideB); !parameters) {
        ordered_json e;
        e["side"] = "b";
        ordered_json error = errorValue(parameters.error());
        for (auto& member : error.items()) e[member.key()] = std::move(member.value());
        return textOf(ordered_json{{"error", std::move(e)}});
    }
    std::string changes;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (i == days || sideB.texts[i] == a.texts[i]) continue;
        changes += std::string(conditionFields[i].option) + '=' + sideB.texts[i] + '\n';
    }
    return compareAnswer(a, changes, t, progress);
}

// ---- measured

std::string measuredAnswer(const ParameterTexts& texts, const Texts& t, const Progress& progress) {
    analysis::MeasuredRequest request;
    request.texts = texts;
    request.spins = std::string(trimmed(t["spins"]));
    request.yen = std::string(trimmed(t["yen"]));
    request.breakEven = std::string(trimmed(t["breakEven"]));
    if (std::string refused; !readRuns(t["runs"], 1, analysis::maxSweepRuns, request.runs, refused)) return refused;
    const auto plan = analysis::planMeasured(request);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (std::string refused; !readSeed(t["seed"], seed, refused)) return refused;

    const std::int64_t total =
        plan->sweep ? static_cast<std::int64_t>(plan->sweep->gridParameters.size()) * plan->sweep->runs : 0;
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto measured = analysis::runMeasured(*plan, seed, executor, controlOf(progress, total, done));
    if (!measured) return errorJson(measured.error());
    return analysisJson(render::measuredDocument(*measured), texts.machine,
                        render::measuredPlotSvg(*measured, render::Language::Japanese, chartWidth),
                        render::measuredPlotSvg(*measured, render::Language::English, chartWidth),
                        {{"ja", {{"aboveBreakEven", render::aboveBreakEvenText(*measured, render::Language::Japanese)}}},
                         {"en", {{"aboveBreakEven", render::aboveBreakEvenText(*measured, render::Language::English)}}}});
}

// ---- the hall table

std::string tableAnswer(const ParameterTexts& texts, const Texts& t, const Progress& progress) {
    std::int64_t runs = 0;
    if (std::string refused; !readRuns(t["runs"], 1, analysis::maxHallTableRuns, runs, refused)) {
        // Conditions first, as everywhere; then the run count.
        const auto plan = analysis::planHallTable(texts, 1);
        if (!plan) return errorJson(plan.error());
        return refused;
    }
    const auto plan = analysis::planHallTable(texts, runs);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (std::string refused; !readSeed(t["seed"], seed, refused)) return refused;

    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const std::int64_t total = static_cast<std::int64_t>(plan->sweep.gridParameters.size()) * runs;
    const auto table = analysis::runHallTable(*plan, seed, executor, controlOf(progress, total, done));
    if (!table) return errorJson(table.error());

    ordered_json rows = ordered_json::array();
    for (std::size_t r = 0; r < analysis::hallBallsPer100Yen.size(); ++r) {
        ordered_json row = ordered_json::array();
        for (std::size_t c = 0; c < analysis::hallSavedBalls.size(); ++c) {
            const render::HallCellTexts cell = render::hallCellTexts(
                table->cells[analysis::hallSavedBalls.size() * r + c], table->parameters.playHours);
            row.push_back({{"border", cell.border},
                           {"low", cell.low},
                           {"high", cell.high},
                           {"hourly", cell.hourly},
                           {"hourlyError", cell.hourlyError}});
        }
        rows.push_back(std::move(row));
    }
    return textOf(ordered_json{{"report", onMachine(render::hallTableDocument(*table), texts.machine)},
                               {"texts", std::move(rows)}});
}

// ---- what the page shows before any request

std::string machinesAnswer() {
    const double exchangeRate = parseDecimalText(defaultParameterTexts().texts[0]);
    using render::jsonNumber;
    ordered_json list = ordered_json::array();
    for (const BuiltinMachine& b : builtinMachines()) {
        const Machine& machine = *builtinMachineNamed(b.id);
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

std::string catalogueAnswer() {
    ordered_json conditions = ordered_json::array();
    for (const ConditionField& c : conditionFields) {
        conditions.push_back({{"key", c.key}, {"label", c.label}, {"unit", c.unit}, {"defaultText", c.defaultText}});
    }
    ordered_json figureList = ordered_json::array();
    for (const FigureField& f : figureFields) figureList.push_back({{"key", f.key}, {"label", f.label}, {"unit", f.unit}});
    ordered_json messages = ordered_json::array();
    for (int rule = 0; rule < static_cast<int>(conditionCount); ++rule) messages.push_back(ruleMessage(rule));
    return textOf(ordered_json{{"conditions", std::move(conditions)},
                               {"figures", std::move(figureList)},
                               {"messages", std::move(messages)},
                               {"maxTextBytes", maxTextBytes},
                               {"maxTextCharacters", maxTextCharacters},
                               {"maxParts", maxParts}});
}

// The request's answer (or, with `parts`, the merge of its parts).
std::string answer(std::string_view text, const Progress& progress, std::string* part,
                   const std::string_view* parts) {
    const std::optional<JsonValue> read = readJson(text);
    if (!read || read->kind != JsonValue::Kind::Object) return usageJson("error.request.notJson", {});
    const JsonValue& request = *read;
    const Texts t = readTexts(request, {"kind", "machine", "seed", "runs", "from", "to", "step", "bankrolls", "changes",
                                        "spins", "yen", "breakEven", "part", "parts", "machineJson", "balls", "ballsB",
                                        "chartWidth"});
    if (!t.refused.empty()) return t.refused;
    // Whole digits, held to the widths a plot is drawn for; none (or anything else): render::plotWidth.
    std::int64_t width = 0;
    chartWidth = parseRuns(t["chartWidth"], 0, 9999999, width) ? render::plotWidthFor(static_cast<int>(width)) : render::plotWidth;
    const std::string_view kind = t["kind"];
    if (kind == "machines") return machinesAnswer();
    if (kind == "catalogue") return catalogueAnswer();
    static constexpr std::string_view kinds[] = {"run", "sweep", "risk", "compare", "compareSides", "measured", "table"};
    if (std::find(std::begin(kinds), std::end(kinds), kind) == std::end(kinds)) {
        return usageJson("error.request.kind", {render::shownText(kind)});
    }
    const Machine* machine = nullptr;
    if (request.member("machineJson") != nullptr) {
        const MachineAnswer given = machineFromJson(t["machineJson"]);
        if (given.machine == nullptr) return given.error;
        machine = given.machine;
    } else if (request.member("machine") != nullptr) {
        machine = builtinMachineNamed(t["machine"]);
        if (machine == nullptr) return kindError("machine");
    }
    ParameterTexts texts;
    if (std::string refused = readConditions(request, "conditions", machine, texts); !refused.empty()) return refused;
    if (std::string refused = ballsPer100Yen(t["balls"], texts); !refused.empty()) return refused;
    const bool split = request.member("part") != nullptr || request.member("parts") != nullptr;
    if ((split || parts != nullptr) && kind != "risk") return usageJson("error.request.part", {std::to_string(maxParts)});
    if (parts != nullptr) return riskMerge(texts, t, *parts);
    if (part == nullptr && split) return usageJson("error.request.part", {std::to_string(maxParts)});
    if (kind == "run") return runAnswer(texts, t["seed"]);
    if (kind == "sweep") return sweepAnswer(texts, t, progress);
    if (kind == "risk") return riskAnswer(texts, t, progress, split ? part : nullptr);
    if (kind == "compare") return compareAnswer(texts, t["changes"], t, progress);
    if (kind == "measured") return measuredAnswer(texts, t, progress);
    if (kind == "table") return tableAnswer(texts, t, progress);
    ParameterTexts textsB;
    if (std::string refused = readConditions(request, "conditionsB", machine, textsB); !refused.empty()) return refused;
    if (std::string refused = ballsPer100Yen(t["ballsB"], textsB); !refused.empty()) return refused;
    return compareSidesAnswer(texts, textsB, t, progress);
}

}  // namespace

std::string answerJson(std::string_view request, const Progress& progress, std::string* part) {
    if (part != nullptr) part->clear();
    return answer(request, progress, part, nullptr);
}

std::string mergeJson(std::string_view request, std::string_view parts) { return answer(request, {}, nullptr, &parts); }

const Machine* builtinMachineNamed(std::string_view name) {
    static std::vector<std::shared_ptr<const Machine>> compiled;
    const auto machines = builtinMachines();
    if (compiled.empty()) {
        for (std::size_t i = 0; i < machines.size(); ++i) {
            compiled.push_back(i == 0 ? defaultMachinePointer()
                                      : compileMachine(machines[i].description(), std::string(machines[i].id)));
        }
    }
    for (std::size_t i = 0; i < machines.size(); ++i) {
        if (name == machines[i].id || name == machines[i].name) return compiled[i].get();
    }
    return nullptr;
}

MachineAnswer machineFromJson(std::string_view json) {
    static std::shared_ptr<const Machine> last;
    auto read = readMachineJson(json);
    if (const auto* e = std::get_if<MachineFileError>(&read)) {
        const auto worded = [&](render::Language language) {
            const std::string problem = render::message(language, e->messageKey, e->arguments);
            return e->key.empty() ? problem : e->key + ": " + problem;
        };
        return {nullptr, textOf(ordered_json{{"error", {{"kind", "machineField"}, {"key", e->key},
                                                         {"messageKey", e->messageKey},
                                                         {"messageJa", worded(render::Language::Japanese)},
                                                         {"messageEn", worded(render::Language::English)}}}})};
    }
    last = compileMachine(std::get<MachineDescription>(read));
    return {last.get(), {}};
}

}  // namespace pachisim::web
