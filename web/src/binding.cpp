// The page's requests, answered as JSON text from the analysis library and
// its renderers.

#include "binding.hpp"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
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
#include "pachisim/machine.hpp"
#include "pachisim/machine_expectation.hpp"
#include "pachisim/machine_file.hpp"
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

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Builds one JSON object a member at a time.
class Json {
public:
    Json& key(std::string_view name) {
        comma();
        quoted(name);
        text_ += ':';
        fresh_ = true;
        return *this;
    }
    Json& string(std::string_view value) {
        comma();
        quoted(value);
        return *this;
    }
    // The shortest text that reads back as the double; infinities as strings.
    Json& number(double value) {
        if (std::isnan(value)) return string("NaN");
        if (std::isinf(value)) return string(value > 0 ? "Infinity" : "-Infinity");
        return raw(render::formatNumber(value));
    }
    Json& integer(std::int64_t value) { return raw(std::to_string(value)); }
    Json& raw(std::string_view text) {
        comma();
        text_ += text;
        return *this;
    }
    Json& boolean(bool value) { return raw(value ? "true" : "false"); }
    Json& null() { return raw("null"); }
    Json& open(char bracket) {
        comma();
        text_ += bracket;
        fresh_ = true;
        return *this;
    }
    Json& close(char bracket) {
        text_ += bracket;
        fresh_ = false;
        return *this;
    }
    std::string take() { return std::move(text_); }

private:
    void quoted(std::string_view value) {
        text_ += '"';
        for (const char c : value) {
            if (c == '"' || c == '\\') {
                text_ += '\\';
                text_ += c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
                text_ += escape;
            } else {
                text_ += c;
            }
        }
        text_ += '"';
    }
    void comma() {
        if (!fresh_) text_ += ',';
        fresh_ = false;
    }
    std::string text_;
    bool fresh_ = true;
};

std::string errorJson(const analysis::Error& error) {
    Json json;
    json.open('{').key("error").open('{');
    if (error.kind == analysis::ErrorKind::BrokenRule) {
        json.key("kind").string("rule");
        json.key("field").string(conditionFields[static_cast<std::size_t>(error.rule)].key);
        json.key("rule").integer(error.rule);
    } else {
        json.key("kind").string(error.kind == analysis::ErrorKind::Cancelled ? "cancelled" : "usage");
    }
    json.key("message").string(error.message);
    if (error.kind == analysis::ErrorKind::Usage && !error.key.empty()) {
        // The same message as the command line words it in each language,
        // and its key and arguments, for a front end that words it itself.
        json.key("key").string(error.key);
        json.key("arguments").open('[');
        for (const std::string& argument : error.arguments) json.string(argument);
        json.close(']');
        json.key("messageJa").string(render::message(render::Language::Japanese, error.key, error.arguments));
        json.key("messageEn").string(render::message(render::Language::English, error.key, error.arguments));
    }
    return json.close('}').close('}').take();
}

std::string seedErrorJson() { return R"({"error":{"kind":"seed"}})"; }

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
        char text[24];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(state));
        return text;
    }
};

void figures(Json& json, const RunResults& results) {
    const auto values = figuresInOrder(results);
    json.open('{');
    for (std::size_t i = 0; i < figureCount; ++i) json.key(figureFields[i].key).integer(values[i]);
    json.close('}');
}

// A run count: plain digits, at most 7 of them, from `least` to `most`.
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

// The first text of a request longer than maxTextBytes, refused before
// anything reads it.
std::optional<std::string> tooLong(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) {
        if (text.size() > maxTextBytes) {
            return errorJson(analysis::usageError("error.textTooLong",
                                                  "a text of {0} bytes is too long; each text of a request may "
                                                  "have at most {1} bytes",
                                                  {std::to_string(text.size()), std::to_string(maxTextBytes)}));
        }
    }
    return std::nullopt;
}

std::optional<std::string> tooLong(const ParameterTexts& texts, std::initializer_list<std::string_view> more) {
    for (const std::string& text : texts.texts) {
        if (auto refused = tooLong({text})) return refused;
    }
    return tooLong(more);
}

analysis::Error runsError(std::int64_t least, std::int64_t most) {
    return analysis::usageError("runs must be a whole number from " + std::to_string(least) + " to " +
                                std::to_string(most));
}

// Counts the runs done for `progress`, if there is one.
analysis::RunControl controlOf(const Progress& progress, std::int64_t total, std::int64_t& done) {
    analysis::RunControl control;
    if (progress) control.runDone = [&progress, &done, total] { progress(++done, total); };
    return control;
}

// The JSON text `document` without the white space between its tokens, so
// that every answer is one line.
std::string compact(std::string_view document) {
    std::string out;
    out.reserve(document.size());
    bool inString = false;
    bool escaped = false;
    for (const char c : document) {
        if (inString) {
            out += c;
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (!isSpace(c)) {
            out += c;
            inString = c == '"';
        }
    }
    return out;
}

// The compact JSON document `report` as the command line's --machine gives
// it: unchanged for ミラクシオ, otherwise with the machine's description as
// its first member "machine".
std::string onMachine(std::string report, const Machine* machine) {
    if (machine == nullptr || sameMachine(*machine, defaultMachine()) || report.empty() || report.front() != '{') {
        return report;
    }
    report.insert(1, "\"machine\":" + render::machineJson(machine->description).dump(-1, ' ', false,
                                                                                    nlohmann::ordered_json::error_handler_t::replace) + ',');
    return report;
}

// The shared form of the analyses' answers; `report` is a JSON document.
std::string analysisJson(std::string_view report, const Machine* machine, std::string_view svgJa,
                         std::string_view svgEn) {
    Json json;
    json.open('{').key("report");
    std::string text = json.take();
    text += onMachine(compact(report), machine);
    Json rest;
    rest.open('{').key("svgJa").string(svgJa).key("svgEn").string(svgEn).close('}');
    std::string tail = rest.take();
    tail.front() = ',';  // the members after "report"
    return text + tail;
}

}  // namespace

bool parseSeedText(std::string_view text, std::uint32_t& seed) {
    text = trimmed(text);
    if (text.empty() || text.size() > 10) return false;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (value > 0xffffffffu) return false;
    seed = static_cast<std::uint32_t>(value);
    return true;
}

std::string runJson(const ParameterTexts& texts, std::string_view seedText) {
    if (auto refused = tooLong(texts, {seedText})) return *refused;
    const auto parameters = analysis::checkedParameters(texts);
    if (!parameters) return errorJson(parameters.error());
    std::uint32_t seed = 0;
    if (!parseSeedText(seedText, seed)) return seedErrorJson();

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

    Json json;
    json.open('{');
    if (texts.machine != nullptr && !sameMachine(*texts.machine, defaultMachine())) {
        json.key("machine").raw(render::machineJson(texts.machine->description)
                                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    }
    json.key("seed").integer(seed).key("days").integer(parameters->dayCount).key("results");
    figures(json, report.summary.results);
    const RunTally& t = report.tally;
    json.key("tally").open('{');
    json.key("firstHits").number(t.firstHits).key("totalPayoutBalls").number(t.totalPayoutBalls);
    json.key("longestChain").number(t.longestChain).key("bestWin").number(t.bestWin);
    json.key("maxInvestment").number(t.maxInvestment).key("sumInvestment").number(t.sumInvestment);
    json.key("sumNetGain").number(t.sumNetGain).close('}');

    const analysis::DaysSummary& s = report.summary;
    json.key("summary").open('{');
    json.key("worstDay").integer(s.worstDay).key("worstNetGain").number(s.worstNetGain);
    json.key("winningDays").integer(s.winningDays).key("winningShare").number(s.winningShare);
    json.key("percentiles").open('{');
    for (std::size_t i = 0; i < analysis::dayPercentiles.size(); ++i) {
        json.key("p" + std::to_string(analysis::dayPercentiles[i])).number(s.percentiles[i]);
    }
    json.close('}');
    json.key("drawdown").open('{');
    json.key("amount").number(s.drawdown.amount).key("peakDay").integer(s.drawdown.peakDay);
    json.key("troughDay").integer(s.drawdown.troughDay).key("peakValue").number(s.drawdown.peakValue);
    json.key("troughValue").number(s.drawdown.troughValue);
    json.key("amountText").string(render::groupedNumber(s.drawdown.amount, 0)).close('}');
    json.key("meanNetGain").number(s.meanNetGain).key("hourly").number(s.hourly);
    // The day's expected result and the hourly one with their error (about
    // 95 %: two standard errors of the days' mean), as the page shows them;
    // none for a single day.
    std::vector<double> gains;
    gains.reserve(report.days.size());
    for (const DayReport& d : report.days) gains.push_back(d.outcome.dayNetGain);
    const std::int32_t dayTotal = parameters->dayCount;
    json.key("meanText").string(render::groupedNumber(s.meanNetGain, 0));
    json.key("hourlyText").string(render::groupedNumber(s.hourly, 0));
    if (dayTotal > 1) {
        const analysis::RunSpread spread = analysis::runSpread(gains);
        const double error = analysis::pooledMean(std::span(&spread, 1), dayTotal).standardError;
        json.key("meanErrorText").string(render::groupedNumber(2 * error, 0));
        json.key("hourlyErrorText").string(render::groupedNumber(2 * error / parameters->playHours, 0));
    } else {
        json.key("meanErrorText").null().key("hourlyErrorText").null();
    }
    json.close('}');

    json.key("check").string(digest.hex());
    json.key("svg").string(render::daysPlotSvg(report, render::Language::English));
    json.key("svgJa").string(render::daysPlotSvg(report, render::Language::Japanese));
    return json.close('}').take();
}

std::string sweepJson(const ParameterTexts& texts, std::string_view from, std::string_view to,
                      std::string_view step, std::string_view runsText, std::string_view seedText,
                      const Progress& progress) {
    if (auto refused = tooLong(texts, {from, to, step, runsText, seedText})) return *refused;
    // The spin rate is what varies; the other fields are judged first.
    ParameterTexts conditions = texts;
    conditions.texts[indexOf(Condition::SpinRate)] = std::string(conditionFields[1].defaultText);
    if (const auto parameters = analysis::checkedParameters(conditions); !parameters) {
        return errorJson(parameters.error());
    }
    const std::string_view runsDigits = trimmed(runsText);
    std::int64_t runs = 0;
    bool runsOk = !runsDigits.empty() && runsDigits.size() <= 7;
    for (const char c : runsDigits) {
        runsOk = runsOk && c >= '0' && c <= '9';
        if (runsOk) runs = runs * 10 + (c - '0');
    }
    if (!runsOk || runs < 1) {
        return errorJson(analysis::usageError("runs must be a whole number from 1 to " +
                                              std::to_string(analysis::maxSweepRuns)));
    }
    const auto vary = analysis::parseVary(std::string(conditionFields[1].option) + '=' + std::string(trimmed(from)) +
                                          ':' + std::string(trimmed(to)) + ':' + std::string(trimmed(step)));
    if (!vary) return errorJson(vary.error());
    const auto plan = analysis::planSweep(texts, *vary, runs);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (!parseSeedText(seedText, seed)) return seedErrorJson();

    const std::int64_t total = static_cast<std::int64_t>(plan->gridParameters.size()) * runs;
    std::int64_t done = 0;
    analysis::RunControl control;
    if (progress) control.runDone = [&] { progress(++done, total); };
    analysis::SerialExecutor executor;
    const auto sweep = analysis::runSweep(*plan, seed, executor, control);
    if (!sweep) return errorJson(sweep.error());

    Json json;
    json.open('{').key("seed").integer(seed).key("runs").integer(runs);
    json.key("days").integer(sweep->base.dayCount).key("grid").open('[');
    for (std::size_t g = 0; g < sweep->values.size(); ++g) {
        const analysis::ValueStatistics& v = sweep->values[g];
        json.open('{').key("text").string(sweep->vary.grid[g].text).key("value").number(sweep->vary.grid[g].value);
        json.key("mean").number(v.daily.mean).key("standardError").number(v.daily.standardError);
        json.key("hourly").number(v.hourly);
        for (std::size_t i = 0; i < analysis::runPercentiles.size(); ++i) {
            json.key("p" + std::to_string(analysis::runPercentiles[i])).number(v.percentiles[i]);
        }
        json.key("aheadShare").number(v.aheadShare);
        // As the command line's table rounds them for reading.
        json.key("texts").open('[').string(render::formatFixed(v.daily.mean, 0));
        json.string(render::formatFixed(v.daily.standardError, 1));
        for (const double p : v.percentiles) json.string(render::formatFixed(p, 0));
        json.string(render::formatFixed(100 * v.aheadShare, 0) + "%").close(']');
        json.close('}');
    }
    json.close(']').key("breakEven");
    if (const auto& b = sweep->breakEven) {
        json.open('{').key("value").number(b->value).key("low").number(b->low).key("high").number(b->high);
        json.key("lowAtGridEnd").boolean(b->lowAtGridEnd).key("highAtGridEnd").boolean(b->highAtGridEnd);
        json.key("crossings").integer(static_cast<std::int64_t>(b->crossings));
        json.key("valueText").string(render::breakEvenValueText(*sweep, b->value));
        json.key("lowText").string(render::breakEvenValueText(*sweep, b->low));
        json.key("highText").string(render::breakEvenValueText(*sweep, b->high));
        json.key("intervalText").string(render::breakEvenIntervalText(*sweep, *b, render::Language::English));
        json.close('}');
    } else {
        json.null();
    }
    json.key("svg").string(render::sweepPlotSvg(*sweep, render::Language::English));
    json.key("svgJa").string(render::sweepPlotSvg(*sweep, render::Language::Japanese));
    return json.close('}').take();
}

namespace {

// A risk request that passed every check, or the answer that refuses it.
struct RiskRequest {
    std::optional<analysis::RiskPlan> plan;
    std::uint32_t seed = 0;
    std::string refused;
};

RiskRequest riskRequest(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                        std::string_view seedText, std::initializer_list<std::string_view> more = {}) {
    RiskRequest request;
    if (auto refused = tooLong(texts, {runsText, bankrollsText, seedText})) return {{}, 0, *refused};
    if (auto refused = tooLong(more)) return {{}, 0, *refused};
    if (const auto parameters = analysis::checkedParameters(texts); !parameters) {
        return {{}, 0, errorJson(parameters.error())};
    }
    std::int64_t runs = 0;
    if (!parseRuns(runsText, 1, analysis::maxRiskRuns, runs)) return {{}, 0, errorJson(runsError(1, analysis::maxRiskRuns))};
    auto bankrolls = analysis::parseBankrolls(trimmed(bankrollsText));
    if (!bankrolls) return {{}, 0, errorJson(bankrolls.error())};
    auto plan = analysis::planRisk(texts, runs, std::move(bankrolls).value());
    if (!plan) return {{}, 0, errorJson(plan.error())};
    if (!parseSeedText(seedText, request.seed)) return {{}, 0, seedErrorJson()};
    request.plan = std::move(plan).value();
    return request;
}

std::string riskAnswer(const analysis::RiskResult& risk, const Machine* machine) {
    return analysisJson(render::riskJson(risk), machine, render::riskPlotSvg(risk, render::Language::Japanese),
                        render::riskPlotSvg(risk, render::Language::English));
}

// The most workers a request is split over, and so the most parts.
constexpr std::int64_t maxParts = 64;

// Part k of n of `runs` runs: runs k * runs / n to (k + 1) * runs / n - 1.
std::int64_t partStart(std::int64_t runs, std::int64_t k, std::int64_t n) { return k * runs / n; }

// The bytes of each run's days: cumulative net gains, then cash needed.
std::size_t runBytes(const analysis::RiskPlan& plan) {
    return 2 * static_cast<std::size_t>(plan.parameters.dayCount) * sizeof(double);
}

}  // namespace

std::string riskJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                     std::string_view seedText, const Progress& progress) {
    const RiskRequest request = riskRequest(texts, runsText, bankrollsText, seedText);
    if (!request.plan) return request.refused;
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto risk = analysis::runRisk(*request.plan, request.seed, executor, controlOf(progress, request.plan->runs, done));
    if (!risk) return errorJson(risk.error());
    return riskAnswer(*risk, texts.machine);
}

std::string riskPartJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                         std::string_view seedText, std::string_view partText, std::string_view partsText,
                         std::string& part, const Progress& progress) {
    part.clear();
    const RiskRequest request = riskRequest(texts, runsText, bankrollsText, seedText, {partText, partsText});
    if (!request.plan) return request.refused;
    std::int64_t k = 0;
    std::int64_t n = 0;
    if (!parseRuns(partsText, 1, maxParts, n) || !parseRuns(partText, 0, n - 1, k)) {
        return errorJson(analysis::usageError("a part must be a whole number from 0 to the parts less one, "
                                              "and the parts from 1 to " + std::to_string(maxParts)));
    }
    const analysis::RiskPlan& plan = *request.plan;
    const std::int64_t from = partStart(plan.runs, k, n);
    const std::int64_t to = partStart(plan.runs, k + 1, n);
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto runs = analysis::playRiskRuns(plan, request.seed, from, to, executor, controlOf(progress, to - from, done));
    if (!runs) return errorJson({analysis::ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}});
    const std::size_t days = static_cast<std::size_t>(plan.parameters.dayCount);
    part.resize(runs->size() * runBytes(plan));
    char* out = part.data();
    for (const analysis::RunMoney& money : *runs) {
        std::memcpy(out, money.cumulative.data(), days * sizeof(double));
        std::memcpy(out + days * sizeof(double), money.need.data(), days * sizeof(double));
        out += runBytes(plan);
    }
    return "";
}

std::string riskMergeJson(const ParameterTexts& texts, std::string_view runsText, std::string_view bankrollsText,
                          std::string_view seedText, std::string_view parts) {
    const RiskRequest request = riskRequest(texts, runsText, bankrollsText, seedText);
    if (!request.plan) return request.refused;
    const analysis::RiskPlan& plan = *request.plan;
    const std::size_t bytes = runBytes(plan);
    if (parts.size() != static_cast<std::size_t>(plan.runs) * bytes) {
        return errorJson(analysis::usageError("the parts hold " + std::to_string(parts.size()) + " bytes, not the " +
                                              std::to_string(static_cast<std::size_t>(plan.runs) * bytes) +
                                              " bytes of the request's runs"));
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

std::string compareJson(const ParameterTexts& texts, std::string_view changesText, std::string_view runsText,
                        std::string_view seedText, const Progress& progress) {
    if (auto refused = tooLong(texts, {changesText, runsText, seedText})) return *refused;
    if (const auto parameters = analysis::checkedParameters(texts); !parameters) return errorJson(parameters.error());
    std::int64_t runs = 0;
    if (!parseRuns(runsText, 2, analysis::maxCompareRuns, runs)) {
        return errorJson(runsError(2, analysis::maxCompareRuns));
    }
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
    if (!parseSeedText(seedText, seed)) return seedErrorJson();

    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto compare = analysis::runCompare(*plan, seed, executor, controlOf(progress, plan->runs, done));
    if (!compare) return errorJson(compare.error());
    return analysisJson(render::compareJson(*compare), texts.machine, render::comparePlotSvg(*compare, render::Language::Japanese, render::ChangeNames::Labels),
                        render::comparePlotSvg(*compare, render::Language::English, render::ChangeNames::Labels));
}

std::string compareSidesJson(const ParameterTexts& a, const ParameterTexts& b, std::string_view runsText,
                             std::string_view seedText, const Progress& progress) {
    if (auto refused = tooLong(a, {runsText, seedText})) return *refused;
    if (auto refused = tooLong(b, {})) return *refused;
    if (const auto parameters = analysis::checkedParameters(a); !parameters) return errorJson(parameters.error());
    ParameterTexts sideB = b;
    const std::size_t days = indexOf(Condition::DayCount);
    sideB.texts[days] = a.texts[days];
    if (const auto parameters = analysis::checkedParameters(sideB); !parameters) {
        std::string text = errorJson(parameters.error());
        text.insert(text.find('{', 1) + 1, R"("side":"b",)");
        return text;
    }
    std::string changes;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (i == days || sideB.texts[i] == a.texts[i]) continue;
        changes += std::string(conditionFields[i].option) + '=' + sideB.texts[i] + '\n';
    }
    return compareJson(a, changes, runsText, seedText, progress);
}

std::string measuredJson(const ParameterTexts& texts, std::string_view spinsText, std::string_view yenText,
                         std::string_view breakEvenText, std::string_view runsText, std::string_view seedText,
                         const Progress& progress) {
    if (auto refused = tooLong(texts, {spinsText, yenText, breakEvenText, runsText, seedText})) return *refused;
    analysis::MeasuredRequest request;
    request.texts = texts;
    request.spins = std::string(trimmed(spinsText));
    request.yen = std::string(trimmed(yenText));
    request.breakEven = std::string(trimmed(breakEvenText));
    if (!parseRuns(runsText, 1, analysis::maxSweepRuns, request.runs)) {
        return errorJson(runsError(1, analysis::maxSweepRuns));
    }
    const auto plan = analysis::planMeasured(request);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (!parseSeedText(seedText, seed)) return seedErrorJson();

    const std::int64_t total =
        plan->sweep ? static_cast<std::int64_t>(plan->sweep->gridParameters.size()) * plan->sweep->runs : 0;
    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const auto measured = analysis::runMeasured(*plan, seed, executor, controlOf(progress, total, done));
    if (!measured) return errorJson(measured.error());
    return analysisJson(render::measuredJson(*measured), texts.machine, render::measuredPlotSvg(*measured, render::Language::Japanese),
                        render::measuredPlotSvg(*measured, render::Language::English));
}

std::string tableJson(const ParameterTexts& texts, std::string_view runsText, std::string_view seedText,
                      const Progress& progress) {
    if (auto refused = tooLong(texts, {runsText, seedText})) return *refused;
    std::int64_t runs = 0;
    if (!parseRuns(runsText, 1, analysis::maxHallTableRuns, runs)) {
        // Conditions first, as everywhere; then the run count.
        const auto plan = analysis::planHallTable(texts, 1);
        if (!plan) return errorJson(plan.error());
        return errorJson(runsError(1, analysis::maxHallTableRuns));
    }
    const auto plan = analysis::planHallTable(texts, runs);
    if (!plan) return errorJson(plan.error());
    std::uint32_t seed = 0;
    if (!parseSeedText(seedText, seed)) return seedErrorJson();

    std::int64_t done = 0;
    analysis::SerialExecutor executor;
    const std::int64_t total = static_cast<std::int64_t>(plan->sweep.gridParameters.size()) * runs;
    const auto table = analysis::runHallTable(*plan, seed, executor, controlOf(progress, total, done));
    if (!table) return errorJson(table.error());

    Json json;
    json.open('{').key("report");
    std::string text = json.take();
    text += onMachine(compact(render::hallTableJson(*table)), texts.machine);
    Json rest;
    rest.open('{').key("texts").open('[');
    for (std::size_t r = 0; r < analysis::hallBallsPer100Yen.size(); ++r) {
        rest.open('[');
        for (std::size_t c = 0; c < analysis::hallSavedBalls.size(); ++c) {
            const render::HallCellTexts t = render::hallCellTexts(
                table->cells[analysis::hallSavedBalls.size() * r + c], table->parameters.playHours);
            rest.open('{').key("border").string(t.border).key("low").string(t.low).key("high").string(t.high);
            rest.key("hourly").string(t.hourly).key("hourlyError").string(t.hourlyError).close('}');
        }
        rest.close(']');
    }
    rest.close(']').close('}');
    std::string tail = rest.take();
    tail.front() = ',';
    return text + tail;
}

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
        const nlohmann::ordered_json error{{"error", {{"kind", "machineField"}, {"key", e->key},
                                                      {"messageKey", e->messageKey},
                                                      {"messageJa", worded(render::Language::Japanese)},
                                                      {"messageEn", worded(render::Language::English)}}}};
        return {nullptr, error.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
    }
    last = compileMachine(std::get<MachineDescription>(read));
    return {last.get(), {}};
}

std::string machinesJson() {
    const double exchangeRate = parseDecimalText(defaultParameterTexts().texts[0]);
    Json json;
    json.open('[');
    for (const BuiltinMachine& b : builtinMachines()) {
        const Machine& machine = *builtinMachineNamed(b.id);
        const MachineDescription& d = machine.description;
        json.open('{').key("id").string(b.id).key("name").string(b.name);
        json.key("normalOdds").number(d.normalOdds).key("ballsPerRound").number(d.ballsPerRound);
        if (const auto e = expectedValues(machine, d.ballsPerRound, 0)) {
            json.key("ballsPerFirstHit").number(e->ballsPerFirstHit).key("continuation").number(e->continuation);
            json.key("borderOwnBalls").number(e->borderOwnBalls).key("borderCash").number(cashBorder(*e, exchangeRate));
        }
        json.key("machine").raw(render::machineJson(d).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        json.close('}');
    }
    return json.close(']').take();
}

std::string exchangeRateJson(std::string_view ballsText) {
    if (auto refused = tooLong({ballsText})) return *refused;
    const auto rate = analysis::ballsPer100YenRate(ballsText, false);
    if (!rate) return errorJson(rate.error());
    Json json;
    json.open('{').key("exchangeRate").string(render::formatNumber(*rate));
    return json.close('}').take();
}

std::string catalogueJson() {
    Json json;
    json.open('{').key("conditions").open('[');
    for (const ConditionField& c : conditionFields) {
        json.open('{').key("key").string(c.key).key("label").string(c.label).key("unit").string(c.unit);
        json.key("defaultText").string(c.defaultText).close('}');
    }
    json.close(']').key("figures").open('[');
    for (const FigureField& f : figureFields) {
        json.open('{').key("key").string(f.key).key("label").string(f.label).key("unit").string(f.unit).close('}');
    }
    json.close(']').key("messages").open('[');
    for (int rule = 0; rule < static_cast<int>(conditionCount); ++rule) json.string(ruleMessage(rule));
    json.close(']');
    json.key("maxTextBytes").integer(static_cast<std::int64_t>(maxTextBytes));
    json.key("maxTextCharacters").integer(static_cast<std::int64_t>(maxTextCharacters));
    return json.close('}').take();
}

}  // namespace pachisim::web
