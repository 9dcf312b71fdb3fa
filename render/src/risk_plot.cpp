// The fan chart of the risk analysis: the running low of the cash over the
// days (median, quartiles and 5th-95th percentiles) with each bankroll's
// line and its share of runs ruined.

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "pachisim/render/risk.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {

using namespace detail;

namespace {

// The place of the percentiles of the running low in analysis::lowPercentiles.
constexpr std::size_t kLow5 = 0, kLow25 = 1, kLow50 = 2, kLow75 = 3, kLow95 = 4;

// The bankrolls' lines.
constexpr const char* kDashes = "stroke=\"#c0392b\" stroke-width=\"1.2\" stroke-dasharray=\"8 3 2 3\"";

}  // namespace

namespace {

// Drawn for a page box (Page, `width` px) or as the command line's
// picture; each entry point below uses one of the two, so that a program
// that draws only one of them holds only its code.
template <bool Page>
std::string drawRisk(const analysis::RiskResult& r, Language language, [[maybe_unused]] int width) {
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
    // With too few runs for a percentile, what is drawn from it is not, and
    // the legend says how many runs it needs (0: enough).
    const auto needs = [&](std::size_t at) -> std::int64_t {
        const double p = static_cast<double>(analysis::lowPercentiles[at]) / 100;
        return analysis::quantileRanks(r.runs, p) ? 0 : analysis::quantileRunsNeeded(p);
    };
    const std::int64_t medianNeeds = needs(kLow50);
    const std::int64_t quartilesNeed = std::max(needs(kLow25), needs(kLow75));
    const std::int64_t bandNeeds = std::max(needs(kLow5), needs(kLow95));
    const auto legend = [&](const char* key, std::int64_t runsNeeded) {
        return runsNeeded == 0 ? std::string(message(l, key))
                               : message(l, "risk.plot.withheld", {std::string(message(l, key)), std::to_string(runsNeeded)});
    };
    Frame f;
    f.xMax = static_cast<double>(days);
    double lo = 0, hi = 0;
    for (const auto& [drawn, series] : {std::pair{medianNeeds == 0, &medians}, std::pair{quartilesNeed == 0, &q1},
                                        std::pair{quartilesNeed == 0, &q3}, std::pair{bandNeeds == 0, &lows},
                                        std::pair{bandNeeds == 0, &highs}}) {
        if (!drawn) continue;
        lo = std::min(lo, *std::min_element(series->begin(), series->end()));
        hi = std::max(hi, *std::max_element(series->begin(), series->end()));
    }
    for (const analysis::Ruin& ruin : r.ruin) lo = std::min(lo, -ruin.bankroll);
    std::tie(f.yMin, f.yMax) = paddedRange(lo, hi, true);

    const std::string title = message(l, "risk.plot.title", {dayCount(l, static_cast<long long>(days)),
                                                             runCount(l, r.runs), std::to_string(r.seed),
                                                             std::to_string(analysis::lastSeed(r))});
    const std::string subtitle = conditionsLine(r.parameters, l, Page ? ConditionsWording::Page : ConditionsWording::Labelled);
    std::vector<std::string> bankrollLabels;
    for (const analysis::Ruin& ruin : r.ruin)
        bankrollLabels.push_back(
            message(l, "risk.plot.bankroll", {yenAmount(l, ruin.bankroll), countedShare(l, ruin.ruinedRuns, r.runs),
                                              shareRange(l, ruin.interval.low, ruin.interval.high)}));
    std::string svg;
    std::optional<FittedPicture> picture;
    if constexpr (Page) {
        picture.emplace(width, title, subtitle, message(l, "risk.plot.x"), message(l, "risk.plot.y"));
        picture->row(medianNeeds == 0 ? Swatch::Line : Swatch::None,
                     medianNeeds == 0 ? "stroke=\"#1f3f8f\" stroke-width=\"2\"" : "", legend("risk.plot.median", medianNeeds));
        picture->row(quartilesNeed == 0 ? Swatch::Box : Swatch::None,
                     quartilesNeed == 0 ? "fill=\"#1f5fbf\" fill-opacity=\"0.38\"" : "",
                     legend("risk.plot.quartiles", quartilesNeed));
        picture->row(bandNeeds == 0 ? Swatch::Box : Swatch::None, bandNeeds == 0 ? "fill=\"#1f5fbf\" fill-opacity=\"0.14\"" : "",
                     legend("risk.plot.band", bandNeeds));
        if (!r.ruin.empty()) picture->row(Swatch::Line, kDashes, message(l, "risk.plot.bankrolls"));
        for (const std::string& label : bankrollLabels) picture->row(Swatch::None, "", label, "#a02a1e");
        picture->place(f, true, Labels::Numbers, false, Labels::Yen, l);
        svg = picture->start(l);
    } else {
        svg = header(title, subtitle, l);
        svg += axes(f, niceTicks(f.xMin, f.xMax, 10, true), niceTicks(f.yMin, f.yMax, 8), message(l, "risk.plot.x"),
                    message(l, "risk.plot.y"));
    }

    const auto band = [&](const std::vector<double>& top, const std::vector<double>& bottom, const char* opacity) {
        std::vector<double> bx(xs), by(top);
        bx.insert(bx.end(), xs.rbegin(), xs.rend());
        by.insert(by.end(), bottom.rbegin(), bottom.rend());
        return "<polygon points=\"" + points(f, bx, by) + "\" fill=\"#1f5fbf\" fill-opacity=\"" + opacity +
               "\" stroke=\"none\"/>\n";
    };
    if (bandNeeds == 0) svg += band(highs, lows, "0.14");
    if (quartilesNeed == 0) svg += band(q3, q1, "0.28");
    svg += line(f.left, f.py(0), f.right, f.py(0), "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"");
    if (medianNeeds == 0)
        svg += "<polyline points=\"" + points(f, xs, medians) +
               "\" fill=\"none\" stroke=\"#1f3f8f\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";

    // Each bankroll is labelled beside its line, unless the lines lie too
    // close for that; then the legend lists them.
    const char* const halo = " stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
    bool crowded = false;
    for (std::size_t i = 1; i < r.ruin.size(); ++i)
        crowded = crowded || f.py(-r.ruin[i].bankroll) - f.py(-r.ruin[i - 1].bankroll) < 14;
    for (std::size_t i = 0; i < r.ruin.size(); ++i) {
        const double y = f.py(-r.ruin[i].bankroll);
        svg += line(f.left, y, f.right, y, kDashes);
        if (!Page && !crowded)
            svg += textElement(f.right - 6, y - 5, bankrollLabels[i],
                               std::string("font-size=\"11\" text-anchor=\"end\" fill=\"#a02a1e\"") + halo);
    }
    if constexpr (Page) return svg + picture->end();

    // The legend goes where the bands are not: top left when they rise from
    // 0, bottom left when they fall.
    const std::size_t rowsShown = (r.ruin.empty() ? 3 : 4) + (crowded ? r.ruin.size() : 0);
    const double boxHeight = 18.0 * static_cast<double>(rowsShown) + 4;
    const double lx = f.left + 14;
    const double ly = f.bottom - boxHeight + 6;  // the lows fall from 0: the legend goes below them
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" +
           (medianNeeds == 0 && quartilesNeed == 0 && bandNeeds == 0 ? "330" : "430") + "\" height=\"" +
           coordinate(boxHeight) + "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    const auto swatch = [&](double y, const char* opacity) {
        return "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(y - 6) + "\" width=\"22\" height=\"12\" fill=\"#1f5fbf\" "
               "fill-opacity=\"" + opacity + "\"/>\n";
    };
    svg += legendRow(lx, ly, medianNeeds == 0 ? line(lx, ly, lx + 22, ly, "stroke=\"#1f3f8f\" stroke-width=\"2\"") : "",
                     legend("risk.plot.median", medianNeeds));
    svg += legendRow(lx, ly + 18, quartilesNeed == 0 ? swatch(ly + 18, "0.38") : "", legend("risk.plot.quartiles", quartilesNeed));
    svg += legendRow(lx, ly + 36, bandNeeds == 0 ? swatch(ly + 36, "0.14") : "", legend("risk.plot.band", bandNeeds));
    if (!r.ruin.empty())
        svg += legendRow(lx, ly + 54, line(lx, ly + 54, lx + 22, ly + 54, kDashes), message(l, "risk.plot.bankrolls"));
    if (crowded) {
        for (std::size_t i = 0; i < bankrollLabels.size(); ++i)
            svg += textElement(lx + 30, ly + 76 + 18 * static_cast<double>(i), bankrollLabels[i],
                               "font-size=\"12\" fill=\"#a02a1e\"");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace

std::string riskPlotSvg(const analysis::RiskResult& risk, Language language) { return drawRisk<false>(risk, language, plotWidth); }
std::string riskPlotSvg(const analysis::RiskResult& risk, Language language, int width) {
    return drawRisk<true>(risk, language, width);
}

}  // namespace pachisim::render
