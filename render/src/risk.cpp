// Text, CSV, JSON and the fan chart of the risk analysis.

#include "pachisim/render/risk.hpp"

#include <algorithm>

#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/table.hpp"
#include "pachisim/render/text.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// The place of a percentile in analysis::cumulativePercentiles.
constexpr std::size_t kP5 = 0, kP50 = 2, kP95 = 4;
// The place of 95 and 99 in analysis::needPercentiles.
constexpr std::size_t kNeed95 = 2, kNeed99 = 3;
// The place of the percentiles of the running low in analysis::lowPercentiles.
constexpr std::size_t kLow5 = 0, kLow25 = 1, kLow50 = 2, kLow75 = 3, kLow95 = 4;

// A percentile with its interval, or nulls and the runs it needs.
ordered_json quantileJson(const analysis::QuantileEstimate& q) {
    if (!q.shown())
        return {{"value", nullptr}, {"low", nullptr}, {"high", nullptr}, {"confidence", nullptr},
                {"runsNeeded", q.runsNeeded}};
    return {{"value", jsonNumber(q.value)},
            {"low", jsonNumber(q.interval->low)},
            {"high", jsonNumber(q.interval->high)},
            {"confidence", jsonNumber(q.confidence)},
            {"runsNeeded", q.runsNeeded}};
}

ordered_json needJson(const analysis::NeedStatistics& need, std::int64_t runs) {
    ordered_json json;
    for (std::size_t k = 0; k < analysis::needPercentiles.size(); ++k)
        json["p" + std::to_string(analysis::needPercentiles[k])] = quantileJson(need.percentiles[k]);
    json["largest"] = jsonNumber(need.max);
    json["runs"] = runs;
    return json;
}

// A percentile in the text's tables: rounded, or "-" with too few runs.
std::string quantileCell(const analysis::QuantileEstimate& q) {
    const std::optional<double> v = q.shown();
    return v ? groupedNumber(*v, 0) : "-";
}

// CSV cells of a percentile: value, low, high; empty with too few runs.
std::string quantileCells(const analysis::QuantileEstimate& q) {
    if (!q.shown()) return ",,";
    return formatNumber(q.value) + ',' + formatNumber(q.interval->low) + ',' + formatNumber(q.interval->high);
}

// "51,025 yen (95 % interval 48,900 yen to 53,400 yen)".
std::string amountWithInterval(Language l, const analysis::QuantileEstimate& q) {
    return message(l, "risk.amount", {yenAmount(l, q.value), yenAmount(l, q.interval->low), yenAmount(l, q.interval->high)});
}

}  // namespace

std::string riskText(const analysis::RiskResult& r, Language language) {
    const Language l = language;
    const std::int32_t days = r.parameters.dayCount;
    const std::string allDays = dayCount(l, days);
    std::string out =
        message(l, "risk.heading", {runCount(l, r.runs), allDays, seedRange(l, r.seed, analysis::lastSeed(r))}) + "\n";
    if (r.precision.target > 0)
        out += message(l, r.precision.met ? "risk.precision.met" : "risk.precision.notMet",
                       {shareText(r.precision.target), runCount(l, r.precision.runs)}) +
               '\n';
    out += '\n' + std::string(message(l, "text.parameters")) + '\n' + parametersText(r.parameters, l);

    out += '\n' + message(l, "risk.need.heading", {allDays}) + '\n';
    const analysis::NeedStatistics& need = r.need();
    std::vector<std::vector<std::string>> needRows;
    bool tooFew = false;
    for (std::size_t k = 0; k < analysis::needPercentiles.size(); ++k) {
        const analysis::QuantileEstimate& q = need.percentiles[k];
        const std::string label = message(l, "risk.need.row", {std::to_string(analysis::needPercentiles[k]) + " %"});
        if (q.interval) {
            needRows.push_back({label, yenAmount(l, q.value),
                                message(l, "compare.range", {groupedNumber(q.interval->low, 0),
                                                             yenAmount(l, q.interval->high)})});
        } else {
            tooFew = true;
            needRows.push_back({label, "-", message(l, "risk.tooFew", {std::to_string(q.runsNeeded)})});
        }
    }
    needRows.push_back({message(l, "risk.need.all", {runCount(l, r.runs)}), yenAmount(l, need.max), ""});
    std::size_t labelWidth = 0, valueWidth = 0;
    for (const auto& row : needRows) {
        labelWidth = std::max(labelWidth, displayWidth(row[0]));
        valueWidth = std::max(valueWidth, displayWidth(row[1]));
    }
    out += "  " + std::string(labelWidth + 2 + valueWidth + 2, ' ') + std::string(message(l, "risk.interval")) + '\n';
    for (const auto& row : needRows) {
        std::string line = "  " + padRight(row[0], labelWidth + 2) + padLeft(row[1], valueWidth);
        if (!row[2].empty()) line += "  " + row[2];
        out += line + '\n';
    }
    if (r.parameters.savedBalls > 0)
        out += message(l, "risk.saved", {groupedNumber(r.parameters.savedBalls, 0),
                                         yenAmount(l, r.parameters.savedBalls * r.parameters.exchangeRate)}) +
               '\n';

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
        for (std::size_t k : {kP5, kP50, kP95}) tooFew = tooFew || !d.cumulative[k].shown();
        rows.push_back({std::to_string(h), countedShare(l, d.aheadRuns, r.runs),
                        shareRange(l, d.aheadInterval.low, d.aheadInterval.high), quantileCell(d.cumulative[kP5]),
                        quantileCell(d.cumulative[kP50]), quantileCell(d.cumulative[kP95])});
    }
    out += textTable({std::string(message(l, "risk.horizons.day")), std::string(message(l, "risk.horizons.ahead")),
                      std::string(message(l, "risk.interval")), "p5", "p50", "p95"},
                     rows);

    out += '\n';
    for (std::int32_t h : r.horizons) {
        const analysis::NeedStatistics& n = r.onDay(h).need;
        const analysis::QuantileEstimate &q95 = n.percentiles[kNeed95], &q99 = n.percentiles[kNeed99];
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

std::string riskCsv(const analysis::RiskResult& r) {
    std::string out = "day,aheadShare,aheadShareLow,aheadShareHigh,meanCumulativeNetGain,meanCumulativeNetGainLow,"
                      "meanCumulativeNetGainHigh";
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
        out += std::to_string(d.day) + ',' + formatNumber(d.aheadShare) + ',' + formatNumber(d.aheadInterval.low) + ',' +
               formatNumber(d.aheadInterval.high) + ',' + formatNumber(d.meanCumulative) + ',' +
               formatNumber(d.meanInterval.low) + ',' + formatNumber(d.meanInterval.high);
        for (const analysis::QuantileEstimate& q : d.cumulative) out += ',' + quantileCells(q);
        for (const analysis::QuantileEstimate& q : d.need.percentiles) out += ',' + quantileCells(q);
        out += ',' + formatNumber(d.need.max) + '\n';
    }
    return out;
}

std::string riskJson(const analysis::RiskResult& r) {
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
        for (std::size_t k = 0; k < analysis::cumulativePercentiles.size(); ++k)
            day["p" + std::to_string(analysis::cumulativePercentiles[k])] =
                d.cumulative[k].shown() ? jsonNumber(d.cumulative[k].value) : ordered_json(nullptr);
        day["cashNeeded"] = needJson(d.need, r.runs);
        days.push_back(std::move(day));
    }
    ordered_json precision = nullptr;
    if (r.precision.target > 0)
        precision = {{"target", jsonNumber(r.precision.target)}, {"runs", r.precision.runs}, {"met", r.precision.met}};
    return documentText(ordered_json{{"seed", r.seed},
                                     {"runs", r.runs},
                                     {"precision", precision},
                                     {"parameters", parametersJson(r.parameters)},
                                     {"savedBalls",
                                      {{"balls", jsonNumber(r.parameters.savedBalls)},
                                       {"yen", jsonNumber(r.parameters.savedBalls * r.parameters.exchangeRate)}}},
                                     {"cashNeeded", needJson(r.need(), r.runs)},
                                     {"cashRuin", ruin},
                                     {"horizons", horizons},
                                     {"days", days}});
}

std::string riskPlotSvg(const analysis::RiskResult& r, Language language) {
    const Language l = language;
    const std::size_t days = r.days.size();
    // Day 0 starts every run at 0.
    std::vector<double> xs{0}, lows{0}, q1{0}, medians{0}, q3{0}, highs{0};
    for (const analysis::RiskDay& d : r.days) {
        xs.push_back(d.day);
        lows.push_back(d.low[kLow5]);
        q1.push_back(d.low[kLow25]);
        medians.push_back(d.low[kLow50]);
        q3.push_back(d.low[kLow75]);
        highs.push_back(d.low[kLow95]);
    }
    Frame f;
    f.xMax = static_cast<double>(days);
    double lo = *std::min_element(lows.begin(), lows.end()), hi = *std::max_element(highs.begin(), highs.end());
    for (const analysis::Ruin& ruin : r.ruin) lo = std::min(lo, -ruin.bankroll);
    std::tie(f.yMin, f.yMax) = paddedRange(lo, hi, true);

    const std::string title = message(l, "risk.plot.title", {dayCount(l, static_cast<long long>(days)),
                                                             runCount(l, r.runs), std::to_string(r.seed),
                                                             std::to_string(analysis::lastSeed(r))});
    const std::string subtitle = conditionsLine(r.parameters, -1, l);
    std::string svg = header(title, subtitle, l);
    svg += axes(f, niceTicks(f.xMin, f.xMax, 10, true), niceTicks(f.yMin, f.yMax, 8), message(l, "risk.plot.x"),
                message(l, "risk.plot.y"));

    const auto band = [&](const std::vector<double>& top, const std::vector<double>& bottom, const char* opacity) {
        std::vector<double> bx(xs), by(top);
        bx.insert(bx.end(), xs.rbegin(), xs.rend());
        by.insert(by.end(), bottom.rbegin(), bottom.rend());
        return "<polygon points=\"" + points(f, bx, by) + "\" fill=\"#1f5fbf\" fill-opacity=\"" + opacity +
               "\" stroke=\"none\"/>\n";
    };
    svg += band(highs, lows, "0.14");
    svg += band(q3, q1, "0.28");
    svg += line(f.left, f.py(0), f.right, f.py(0), "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"");
    svg += "<polyline points=\"" + points(f, xs, medians) +
           "\" fill=\"none\" stroke=\"#1f3f8f\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";

    // Each bankroll is labelled beside its line, unless the lines lie too
    // close for that; then the legend lists them.
    const std::string halo = " stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
    const std::string dashes = "stroke=\"#c0392b\" stroke-width=\"1.2\" stroke-dasharray=\"8 3 2 3\"";
    bool crowded = false;
    for (std::size_t i = 1; i < r.ruin.size(); ++i)
        crowded = crowded || f.py(-r.ruin[i].bankroll) - f.py(-r.ruin[i - 1].bankroll) < 14;
    std::vector<std::string> bankrollLabels;
    for (const analysis::Ruin& ruin : r.ruin) {
        const double y = f.py(-ruin.bankroll);
        svg += line(f.left, y, f.right, y, dashes);
        bankrollLabels.push_back(
            message(l, "risk.plot.bankroll", {yenAmount(l, ruin.bankroll), countedShare(l, ruin.ruinedRuns, r.runs),
                                              shareRange(l, ruin.interval.low, ruin.interval.high)}));
        if (!crowded)
            svg += textElement(f.right - 6, y - 5, bankrollLabels.back(),
                               "font-size=\"11\" text-anchor=\"end\" fill=\"#a02a1e\"" + halo);
    }

    // The legend goes where the bands are not: top left when they rise from
    // 0, bottom left when they fall.
    const std::size_t rowsShown = (r.ruin.empty() ? 3 : 4) + (crowded ? r.ruin.size() : 0);
    const double boxHeight = 18.0 * static_cast<double>(rowsShown) + 4;
    const double lx = f.left + 14;
    const double ly = f.bottom - boxHeight + 6;  // the lows fall from 0: the legend goes below them
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"330\" height=\"" +
           coordinate(boxHeight) + "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    const auto swatch = [&](double y, const char* opacity) {
        return "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(y - 6) + "\" width=\"22\" height=\"12\" fill=\"#1f5fbf\" "
               "fill-opacity=\"" + opacity + "\"/>\n";
    };
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f3f8f\" stroke-width=\"2\""), message(l, "risk.plot.median"));
    svg += legendRow(lx, ly + 18, swatch(ly + 18, "0.38"), message(l, "risk.plot.quartiles"));
    svg += legendRow(lx, ly + 36, swatch(ly + 36, "0.14"), message(l, "risk.plot.band"));
    if (!r.ruin.empty())
        svg += legendRow(lx, ly + 54, line(lx, ly + 54, lx + 22, ly + 54, dashes), message(l, "risk.plot.bankrolls"));
    if (crowded) {
        for (std::size_t i = 0; i < bankrollLabels.size(); ++i)
            svg += textElement(lx + 30, ly + 76 + 18 * static_cast<double>(i), bankrollLabels[i],
                               "font-size=\"12\" fill=\"#a02a1e\"");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace pachisim::render
