// The JSON documents of the run, the days and the sweep.

#include "pachisim/render/json.hpp"

#include <cmath>
#include <cstdint>

#include "columns.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/machine.hpp"
#include "quantiles.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;

// Builds the documents as ordered_json, which keeps keys in the order they are set, so the order
// of statements is the order in the output. Small functions make the parts that several documents
// share, such as parameters and results, and the public ones assemble them. Text leaves through
// documentText and jsonText, which apply the number rule to the whole tree, dump it and escape the
// remaining control characters. machineJson stops at the object and leaves the dump to its caller.
ordered_json daysSummaryJson(const analysis::DaysSummary& s) {
    ordered_json percentiles;
    for (std::size_t k = 0; k < analysis::dayPercentiles.size(); ++k)
        percentiles["p" + std::to_string(analysis::dayPercentiles[k])] = jsonNumber(s.percentiles[k]);
    const analysis::Drawdown& d = s.drawdown;
    ordered_json drawdown{{"amount", jsonNumber(d.amount)}};
    // Without a drawdown the two days are null and the two cumulative keys are left out, so a
    // reader should look at the amount first.
    if (d.amount > 0) {
        drawdown["peakDay"] = d.peakDay;
        drawdown["peakCumulativeNetGain"] = jsonNumber(d.peakValue);
        drawdown["troughDay"] = d.troughDay;
        drawdown["troughCumulativeNetGain"] = jsonNumber(d.troughValue);
    } else {
        drawdown["peakDay"] = nullptr;
        drawdown["troughDay"] = nullptr;
    }
    return ordered_json{
        {"results", resultsJson(s.results)},
        {"worstDay", {{"day", s.worstDay}, {"dayNetGain", jsonNumber(s.worstNetGain)}}},
        {"winningDays", s.winningDays},
        {"winningDayShare", jsonNumber(s.winningShare)},
        {"dailyNetGainPercentiles", percentiles},
        {"deepestDrawdown", drawdown},
        {"meanDailyNetGain", jsonNumber(s.meanNetGain)},
        {"expectedHourlyResult", jsonNumber(s.hourly)},
    };
}

ordered_json rowsJson(const std::vector<OutcomeRow>& rows) {
    ordered_json list = ordered_json::array();
    for (const OutcomeRow& r : rows) {
        // Any mode other than ProbabilityChange is written as "short".
        ordered_json row{{"share", r.share}, {"rounds", r.rounds},
                         {"next", r.next == PlayMode::ProbabilityChange ? "high" : "short"}};
        // An unset spin count is left out, not written as null or 0, so the row shows that it
        // gives no count of its own.
        if (r.highSpins) row["high-spins"] = *r.highSpins;
        if (r.shortSpins) row["short-spins"] = *r.shortSpins;
        list.push_back(std::move(row));
    }
    return list;
}

}  // namespace

// JSON has no infinity, and the library would dump one as null, so it becomes a string that keeps
// the sign. A NaN passes through unchanged and is dumped as null.
ordered_json jsonNumber(double value) {
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value == 0 ? 0.0 : value;  // a negative zero is written 0.0
}

// The loop relies on conditionFields listing all decimal conditions first, at the indexes
// decimalValue uses. The carry-over and the day count are added by hand because they keep their
// own types.
ordered_json parametersJson(const RunParameters& p) {
    ordered_json json;
    for (std::size_t i = 0; i < decimalConditionCount; ++i)
        json[std::string(conditionFields[i].key)] = jsonNumber(decimalValue(p, i));
    json[std::string(conditionFields[indexOf(Condition::CarryOver)].key)] = p.carryOver;
    json[std::string(conditionFields[indexOf(Condition::DayCount)].key)] = p.dayCount;
    return json;
}

// Keys and values are paired by index, so figuresInOrder must follow figureFields. The values are
// set raw here; jsonText applies the number rule later.
ordered_json resultsJson(const RunResults& r) {
    ordered_json json;
    const auto figures = figuresInOrder(r);
    for (std::size_t k = 0; k < figureCount; ++k) json[std::string(figureFields[k].key)] = figures[k];
    return json;
}

namespace {

// Every floating-point number of `value` by the one rule of jsonNumber, so
// that a double set without it is written the same way.
void applyNumberRule(ordered_json& value) {
    // Integers are not touched, so counts keep their form without a decimal point. Values that
    // went through jsonNumber before come out the same, so a second pass does no harm. Arrays and
    // objects are changed in place through the references.
    if (value.is_number_float()) {
        value = jsonNumber(value.get<double>());
    } else if (value.is_structured()) {
        for (ordered_json& element : value) applyNumberRule(element);
    }
}

// DEL and the C1 controls (U+0080 to U+009F) as \u escapes, as the dump
// writes the C0 ones: no control character stands raw in a document. In
// the dump's valid UTF-8 each is only ever inside a string.
std::string withControlsEscaped(std::string text) {
    // The common case returns at once: in UTF-8, C2 is the lead byte of U+0080 to U+00BF, so
    // without it and without 7F there is nothing to escape.
    if (text.find_first_of("\x7f\xc2") == std::string::npos) return text;
    constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // At the last byte `next` is 0, which is outside the C1 range, so nothing is read past the
        // end.
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        const bool c1 = byte == 0xc2 && next >= 0x80 && next <= 0x9f;
        if (byte != 0x7f && !c1) {
            out += text[i];
            continue;
        }
        const unsigned control = c1 ? next : byte;
        // Skips the second byte of the pair, which would otherwise be copied raw after its escape.
        if (c1) ++i;
        out += "\\u00";
        out += hex[control >> 4];
        out += hex[control & 0xf];
    }
    return out;
}

}  // namespace

// Bytes that are not UTF-8 (a text given on the command line) become U+FFFD.
std::string jsonText(ordered_json value, int indent) {
    applyNumberRule(value);
    return withControlsEscaped(value.dump(indent, ' ', false, ordered_json::error_handler_t::replace));
}

std::string documentText(const ordered_json& document) { return jsonText(document, 2) + '\n'; }

std::string runJson(std::uint32_t seed, const RunParameters& parameters, const RunResults& results) {
    return documentText(
        ordered_json{{"seed", seed}, {"parameters", parametersJson(parameters)}, {"results", resultsJson(results)}});
}

std::string daysJson(const analysis::DaysReport& report) {
    ordered_json rows = ordered_json::array();
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        ordered_json row;
        for (const detail::DayColumn& c : detail::dayColumns) {
            // Each column computes its cell from the day and the running total at the same index,
            // just as in the CSV, so both outputs agree. A count that is not whole, or is too
            // large, falls through to jsonNumber.
            const double value = c.value(report.days[i], report.cumulative[i]);
            // A count is a whole number well inside 2^53: written without ".0".
            if (c.count && value == std::trunc(value) && std::fabs(value) < 0x1p53)
                row[c.key] = static_cast<std::int64_t>(value);
            else
                row[c.key] = jsonNumber(value);
        }
        rows.push_back(std::move(row));
    }
    return documentText(ordered_json{{"seed", report.seed},
                                     {"parameters", parametersJson(report.parameters)},
                                     {"days", rows},
                                     {"summary", daysSummaryJson(report.summary)}});
}

std::string sweepJson(const analysis::SweepResult& s) {
    const analysis::Vary& vary = s.vary;
    ordered_json values = ordered_json::array();
    for (const analysis::GridValue& g : vary.grid) values.push_back(jsonNumber(g.value));
    ordered_json parameters = parametersJson(s.base);
    // The varied condition has no single value in a sweep; its null points the reader to the list
    // under "vary". Assigning to a key that exists keeps its place among the parameters.
    parameters[std::string(conditionFields[static_cast<std::size_t>(vary.field)].key)] = nullptr;

    ordered_json grid = ordered_json::array();
    // s.values and vary.grid run in parallel, one entry per grid value, so g indexes both.
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const analysis::ValueStatistics& v = s.values[g];
        ordered_json percentiles, means;
        for (std::size_t k = 0; k < analysis::runPercentiles.size(); ++k)
            percentiles["p" + std::to_string(analysis::runPercentiles[k])] = detail::quantileJson(v.percentiles[k]);
        // All figures under their own keys, taken by index, so figureMeans must be in the order of
        // figureFields.
        for (std::size_t k = 0; k < figureCount; ++k) means[std::string(figureFields[k].key)] = jsonNumber(v.figureMeans[k]);
        grid.push_back({{"value", jsonNumber(vary.grid[g].value)},
                        {"meanDailyNetGain", jsonNumber(v.daily.mean)},
                        {"standardError", jsonNumber(v.daily.standardError)},
                        {"meanLow", jsonNumber(v.dailyInterval.low)},
                        {"meanHigh", jsonNumber(v.dailyInterval.high)},
                        {"expectedHourlyResult", jsonNumber(v.hourly)},
                        {"averageDailyNetGainPercentiles", percentiles},
                        {"aheadRuns", v.aheadRuns},
                        {"aheadShare", jsonNumber(v.aheadShare)},
                        {"aheadLow", jsonNumber(v.aheadInterval.low)},
                        {"aheadHigh", jsonNumber(v.aheadInterval.high)},
                        {"meanResults", means}});
    }
    // The key is written even when no break-even was found, with null as its value.
    ordered_json breakEven = nullptr;
    if (s.breakEven) {
        const analysis::BreakEven& b = *s.breakEven;
        // Each inner pair starts with a string, which makes the library read the list as an object
        // and not as an array.
        breakEven = {{"value", jsonNumber(b.value)},
                     {"low", jsonNumber(b.low)},
                     {"high", jsonNumber(b.high)},
                     {"lowAtGridEnd", b.lowAtGridEnd},
                     {"highAtGridEnd", b.highAtGridEnd},
                     {"crossings", b.crossings}};
    }
    // "precision" is null unless a target above 0 was set. Both arms of the conditional must have
    // one type, hence the explicit ordered_json around nullptr.
    return documentText(ordered_json{
        {"seed", s.seed},
        {"runs", s.runs},
        {"vary", {{"name", vary.name}, {"from", vary.from}, {"to", vary.to}, {"step", vary.step}, {"values", values}}},
        {"parameters", parameters},
        {"grid", grid},
        {"breakEven", breakEven},
        {"precision", s.precision.target > 0 ? ordered_json{{"target", jsonNumber(s.precision.target)},
                                                            {"runs", s.precision.runs},
                                                            {"met", s.precision.met}}
                                             : ordered_json(nullptr)},
    });
}

// Optional properties are left out when the description does not set them, so a missing key means
// "not given" and is distinct from 0. Odds and balls go through jsonNumber here because the object
// is returned without passing through jsonText.
nlohmann::ordered_json machineJson(const MachineDescription& d) {
    ordered_json j;
    j["name"] = d.name;
    j["description"] = d.description;
    j["normal-odds"] = jsonNumber(d.normalOdds);
    if (d.highOdds) j["high-odds"] = jsonNumber(*d.highOdds);
    if (d.shortOdds) j["short-odds"] = jsonNumber(*d.shortOdds);
    j["lottery-scale"] = d.lotteryScale;
    j["balls-per-round"] = jsonNumber(d.ballsPerRound);
    j["high-spin-cap"] = d.highSpinCap;
    j["short-spins"] = d.shortSpins;
    if (d.shortSpinsAfterCap) j["short-spins-after-cap"] = *d.shortSpinsAfterCap;
    j["normal-outcome"] = rowsJson(d.normalOutcome);
    // Unlike the normal outcome, which is written even if it has no rows, this list appears only
    // when set; an empty list that is set still gives an empty array.
    if (d.supportOutcome) j["support-outcome"] = rowsJson(*d.supportOutcome);
    if (d.timeTrigger) {
        j["time-trigger"] = ordered_json{{"normal-spins", d.timeTrigger->normalSpins},
                                         {"short-spins", d.timeTrigger->shortSpins}};
    }
    return j;
}

}  // namespace pachisim::render
