// Text, CSV, JSON and the fan chart of the risk analysis.

#include "pachisim/render/risk.hpp"

#include <algorithm>

#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/table.hpp"
#include "pachisim/render/text.hpp"
#include "players.hpp"
#include "quantiles.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// The place of a percentile in analysis::cumulativePercentiles.
constexpr std::size_t kP5 = 0, kP50 = 2, kP95 = 4;
// The place of 95 and 99 in analysis::needPercentiles.
constexpr std::size_t kNeed95 = 2, kNeed99 = 3;

ordered_json needJson(const analysis::NeedStatistics& need, std::int64_t runs) {
    ordered_json json;
    for (std::size_t k = 0; k < analysis::needPercentiles.size(); ++k)
        json["p" + std::to_string(analysis::needPercentiles[k])] = quantileJson(need.percentiles[k]);
    json["largest"] = jsonNumber(need.max);
    json["runs"] = runs;
    return json;
}

// "51,025 yen (95 % interval 48,900 yen to 53,400 yen)".
std::string amountWithInterval(Language l, const analysis::QuantileEstimate& q) {
    // Reads q.interval without testing it, so the caller must know that the estimate has one;
    // riskText picks its sentence by that test.
    return message(l, "risk.amount", {yenAmount(l, q.value), yenAmount(l, q.interval->low), yenAmount(l, q.interval->high)});
}

}  // namespace

// Appends the sections to one string in reading order. Two flags link the sections: tooFew gathers
// withheld percentiles from the need table and the horizons table for the warning near the end,
// and anyShown decides whether the interval table appears.
std::string riskText(const analysis::RiskResult& r, Language language) {
    const Language l = language;
    const std::int32_t days = r.parameters.dayCount;
    const std::string allDays = dayCount(l, days);
    std::string out =
        message(l, "risk.heading", {runCount(l, r.runs), allDays, seedRange(l, r.seed, analysis::lastSeed(r))}) + "\n";
    // With a target of 0 there is no precision line at all. The run count in it is the one stored
    // with the precision result, not r.runs.
    if (r.precision.target > 0)
        out += message(l, r.precision.met ? "risk.precision.met" : "risk.precision.notMet",
                       {shareText(r.precision.target), runCount(l, r.precision.runs)}) +
               '\n';
    out += '\n' + std::string(message(l, "text.parameters")) + '\n' + parametersText(r.parameters, l);

    out += '\n' + message(l, "risk.need.heading", {allDays}) + '\n';
    const analysis::NeedStatistics& need = r.need();
    std::vector<std::vector<std::string>> needRows;
    // Set by a need percentile without an interval or by a withheld p5, p50 or p95 of a horizon,
    // and never reset, so the warning is printed once however many values are missing.
    bool tooFew = false;
    for (std::size_t k = 0; k < analysis::needPercentiles.size(); ++k) {
        const analysis::QuantileEstimate& q = need.percentiles[k];
        const std::string label = message(l, "risk.need.row", {std::to_string(analysis::needPercentiles[k]) + " %"});
        // Without an interval the value itself is withheld too: the row shows "-" and how many
        // runs the percentile needs. With one, the unit is written only on the upper bound.
        if (q.interval) {
            needRows.push_back({label, yenAmount(l, q.value),
                                message(l, "compare.range", {groupedNumber(q.interval->low, 0),
                                                             yenAmount(l, q.interval->high)})});
        } else {
            tooFew = true;
            needRows.push_back({label, "-", message(l, "risk.tooFew", {std::to_string(q.runsNeeded)})});
        }
    }
    // The maximum over the runs has no interval, but the row still needs an empty third cell
    // because the loop below reads row[2] of every row.
    needRows.push_back({message(l, "risk.need.all", {runCount(l, r.runs)}), yenAmount(l, need.max), ""});
    // Widths are counted in display columns, not bytes: a Japanese character takes several bytes
    // in UTF-8 but two columns, so size() would misalign the table.
    std::size_t labelWidth = 0, valueWidth = 0;
    for (const auto& row : needRows) {
        labelWidth = std::max(labelWidth, displayWidth(row[0]));
        valueWidth = std::max(valueWidth, displayWidth(row[1]));
    }
    // The blanks put this heading above the third cell. With a label width of 10 and a value width
    // of 12 it starts after 2 + 10 + 2 + 12 + 2 = 28 columns, the same as in the rows below;
    // change both together.
    out += "  " + std::string(labelWidth + 2 + valueWidth + 2, ' ') + std::string(message(l, "risk.interval")) + '\n';
    for (const auto& row : needRows) {
        std::string line = "  " + padRight(row[0], labelWidth + 2) + padLeft(row[1], valueWidth);
        // The gap is added only with a third cell, so the row of the largest need gets no trailing
        // blanks.
        if (!row[2].empty()) line += "  " + row[2];
        out += line + '\n';
    }
    // Saved balls are also given in yen, as balls times exchange rate: 1,000 balls at a rate of 4
    // make 4,000 yen. riskDocument repeats this product, so a change belongs in both.
    if (r.parameters.savedBalls > 0)
        out += message(l, "risk.saved", {groupedNumber(r.parameters.savedBalls, 0),
                                         yenAmount(l, r.parameters.savedBalls * r.parameters.exchangeRate)}) +
               '\n';

    // Without bankrolls the heading is dropped together with the table.
    if (!r.ruin.empty()) {
        out += '\n' + message(l, "risk.ruin.heading", {allDays}) + '\n';
        std::vector<std::vector<std::string>> rows;
        for (const analysis::Ruin& ruin : r.ruin)
            rows.push_back({yenAmount(l, ruin.bankroll), countedShare(l, ruin.ruinedRuns, r.runs),
                            shareRange(l, ruin.interval.low, ruin.interval.high)});
        out += textTable({std::string(message(l, "risk.ruin.bankroll")), std::string(message(l, "risk.ruin.share")),
                          std::string(message(l, "risk.interval"))},
                         rows);
    }

    out += '\n' + std::string(message(l, "risk.horizons.heading")) + '\n';
    std::vector<std::vector<std::string>> rows;
    for (std::int32_t h : r.horizons) {
        const analysis::RiskDay& d = r.onDay(h);
        // Only the three percentiles shown in this table count towards the warning; the old value
        // comes first in the test, so an earlier true is kept.
        for (std::size_t k : {kP5, kP50, kP95}) tooFew = tooFew || !d.cumulative[k].shown();
        rows.push_back({std::to_string(h), countedShare(l, d.aheadRuns, r.runs),
                        shareRange(l, d.aheadInterval.low, d.aheadInterval.high), quantileCell(d.cumulative[kP5]),
                        quantileCell(d.cumulative[kP50]), quantileCell(d.cumulative[kP95])});
    }
    out += textTable({std::string(message(l, "risk.horizons.day")), std::string(message(l, "risk.horizons.ahead")),
                      std::string(message(l, "risk.interval")), "p5", "p50", "p95"},
                     rows);
    // The percentiles' intervals in a table of their own, so that both fit 80 columns.
    std::vector<std::vector<std::string>> intervalRows;
    // Stays false when no horizon has a percentile to show, and then the interval table is left
    // out with its heading.
    bool anyShown = false;
    for (std::int32_t h : r.horizons) {
        const analysis::RiskDay& d = r.onDay(h);
        for (std::size_t k : {kP5, kP50, kP95}) anyShown = anyShown || d.cumulative[k].shown();
        appendIntervalRows(intervalRows, l, std::to_string(h), {d.cumulative[kP5], d.cumulative[kP50], d.cumulative[kP95]});
    }
    if (anyShown)
        out += '\n' + std::string(message(l, "risk.horizons.intervals")) + '\n' +
               textTable({std::string(message(l, "risk.horizons.day")), "", "p5", "p50", "p95"}, intervalRows);

    out += '\n';
    for (std::int32_t h : r.horizons) {
        const analysis::NeedStatistics& n = r.onDay(h).need;
        const analysis::QuantileEstimate &q95 = n.percentiles[kNeed95], &q99 = n.percentiles[kNeed99];
        // One sentence per horizon, by how much the runs support: both percentiles; p95 with the
        // runs that p99 needs; or only the runs that p95 needs. The first case reads the interval
        // of q95 as well, so it relies on q95 having one whenever q99 does.
        if (q99.interval)
            out += message(l, "risk.sentence", {dayCount(l, h), amountWithInterval(l, q95), amountWithInterval(l, q99)});
        else if (q95.interval)
            out += message(l, "risk.sentence95", {dayCount(l, h), amountWithInterval(l, q95), std::to_string(q99.runsNeeded)});
        else
            out += message(l, "risk.sentenceNone", {dayCount(l, h), std::to_string(q95.runsNeeded)});
        out += '\n';
    }
    if (tooFew) out += '\n' + std::string(message(l, "risk.warning")) + '\n';
    out += '\n' + std::string(message(l, "risk.note")) + '\n';
    return out;
}

// Writes one row for every entry of r.days, not just the horizons. The header and the rows are
// built separately, so a column added, removed or moved in one must change in the other as well.
std::string riskCsv(const analysis::RiskResult& r) {
    std::string out = "day,aheadShare,aheadShareLow,aheadShareHigh,meanCumulativeNetGain,meanCumulativeNetGainLow,"
                      "meanCumulativeNetGainHigh";
    // Each percentile takes three columns: 5 gives p5CumulativeNetGain, p5CumulativeNetGainLow and
    // p5CumulativeNetGainHigh.
    for (int p : analysis::cumulativePercentiles) {
        const std::string name = "p" + std::to_string(p) + "CumulativeNetGain";
        out += ',' + name + ',' + name + "Low," + name + "High";
    }
    for (int p : analysis::needPercentiles) {
        const std::string name = "p" + std::to_string(p) + "CashNeeded";
        out += ',' + name + ',' + name + "Low," + name + "High";
    }
    out += ",largestCashNeeded\n";
    for (const analysis::RiskDay& d : r.days) {
        // Numbers go through formatNumber and not the grouped form of the text report, where the
        // comma in "51,025" would split a cell.
        out += std::to_string(d.day) + ',' + formatNumber(d.aheadShare) + ',' + formatNumber(d.aheadInterval.low) + ',' +
               formatNumber(d.aheadInterval.high) + ',' + formatNumber(d.meanCumulative) + ',' +
               formatNumber(d.meanInterval.low) + ',' + formatNumber(d.meanInterval.high);
        // Each quantileCells result has to fill the three columns named in the header, and the
        // loops must run in the header's order: cumulative gain first, then cash needed.
        for (const analysis::QuantileEstimate& q : d.cumulative) out += ',' + quantileCells(q);
        for (const analysis::QuantileEstimate& q : d.need.percentiles) out += ',' + quantileCells(q);
        out += ',' + formatNumber(d.need.max) + '\n';
    }
    return out;
}

// Builds the document as a value, which riskJson only turns into text. ordered_json keeps the
// order of insertion, so the order of the entries here is the order of the keys in the output.
nlohmann::ordered_json riskDocument(const analysis::RiskResult& r) {
    // Made an array explicitly, so that "cashRuin" is [] without bankrolls; a default-made value
    // would be null. The cast below writes each bankroll as an integer and would cut off a
    // fraction.
    ordered_json ruin = ordered_json::array();
    for (const analysis::Ruin& x : r.ruin)
        ruin.push_back({{"bankroll", static_cast<std::int64_t>(x.bankroll)},
                        {"share", x.share},
                        {"low", jsonNumber(x.interval.low)},
                        {"high", jsonNumber(x.interval.high)},
                        {"ruinedRuns", x.ruinedRuns}});
    ordered_json horizons = ordered_json::array();
    for (std::int32_t h : r.horizons) {
        const analysis::RiskDay& d = r.onDay(h);
        // The horizons carry p5, p50 and p95 through quantileJson, while the entries of "days"
        // below hold plain values for every cumulative percentile.
        horizons.push_back({{"day", h},
                            {"aheadShare", d.aheadShare},
                            {"aheadLow", jsonNumber(d.aheadInterval.low)},
                            {"aheadHigh", jsonNumber(d.aheadInterval.high)},
                            {"p5", quantileJson(d.cumulative[kP5])},
                            {"p50", quantileJson(d.cumulative[kP50])},
                            {"p95", quantileJson(d.cumulative[kP95])},
                            {"aheadRuns", d.aheadRuns},
                            {"cashNeeded", needJson(d.need, r.runs)}});
    }
    ordered_json days = ordered_json::array();
    for (const analysis::RiskDay& d : r.days) {
        ordered_json day{{"day", d.day},
                         {"aheadShare", d.aheadShare},
                         {"aheadLow", jsonNumber(d.aheadInterval.low)},
                         {"aheadHigh", jsonNumber(d.aheadInterval.high)},
                         {"meanCumulativeNetGain", jsonNumber(d.meanCumulative)},
                         {"meanLow", jsonNumber(d.meanInterval.low)},
                         {"meanHigh", jsonNumber(d.meanInterval.high)}};
        // A percentile with too few runs is written as null and its key stays, so every day has
        // the same keys.
        for (std::size_t k = 0; k < analysis::cumulativePercentiles.size(); ++k)
            day["p" + std::to_string(analysis::cumulativePercentiles[k])] =
                d.cumulative[k].shown() ? jsonNumber(d.cumulative[k].value) : ordered_json(nullptr);
        day["cashNeeded"] = needJson(d.need, r.runs);
        days.push_back(std::move(day));
    }
    // Stays null unless a target was set, so the "precision" key is present either way.
    ordered_json precision = nullptr;
    if (r.precision.target > 0)
        precision = {{"target", jsonNumber(r.precision.target)}, {"runs", r.precision.runs}, {"met", r.precision.met}};
    // A braced list becomes a JSON object only when each element is a pair starting with a string;
    // an entry of another shape would turn the whole list into an array.
    return ordered_json{{"seed", r.seed},
                                     {"runs", r.runs},
                                     {"precision", precision},
                                     {"parameters", parametersJson(r.parameters)},
                                     {"savedBalls",
                                      {{"balls", jsonNumber(r.parameters.savedBalls)},
                                       {"yen", jsonNumber(r.parameters.savedBalls * r.parameters.exchangeRate)}}},
                                     {"cashNeeded", needJson(r.need(), r.runs)},
                                     {"cashRuin", ruin},
                                     {"horizons", horizons},
                                     {"days", days}};
}

// Gives the texts in the order of r.ruin, so entry i belongs to r.ruin[i]. They come from the same
// countedShare call as the ruin table in riskText and therefore read the same.
std::vector<std::string> ruinShareTexts(const analysis::RiskResult& r, Language l) {
    std::vector<std::string> texts;
    for (const analysis::Ruin& ruin : r.ruin) texts.push_back(countedShare(l, ruin.ruinedRuns, r.runs));
    return texts;
}

std::string riskJson(const analysis::RiskResult& r) { return documentText(riskDocument(r)); }

}  // namespace pachisim::render
