// The chart of a sweep: the mean daily net gain against the varied value,
// the 5th-95th percentile band and the break-even value.

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

#include "pachisim/fields.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {

using namespace detail;

namespace {

// Drawn for a page box (Page, `width` px) or as the command line's
// picture; each entry point below uses one of the two, so that a program
// that draws only one of them holds only its code.
template <bool Page>
std::string drawSweep(const SweepPlot& plot, [[maybe_unused]] int width) {
    // Only the data ranges are filled in here. The edges start as those of the full-size picture,
    // and on a page place() moves them, so no data point may be turned into a picture coordinate
    // before that call.
    Frame f;
    // The range is taken from the first and last value, so the values must be in ascending order
    // and there must be at least one.
    f.xMin = plot.values.front();
    f.xMax = plot.values.back();
    // px() divides by xMax - xMin, so a sweep of a single value is widened to both sides: 20
    // becomes 19 to 21 and 0 becomes -1 to 1.
    if (!(f.xMax > f.xMin)) {
        const double half = f.xMin == 0 ? 1 : std::abs(f.xMin) * 0.05;
        f.xMin -= half;
        f.xMax += half;
    }
    // With too few runs for its percentiles the band is not drawn, and the
    // legend says how many runs it needs.
    const bool band = plot.bandRunsNeeded == 0;
    // Both bounds start at 0, so the zero line and the break-even marks on it stay inside the
    // frame even when every mean is a loss or every mean is a gain.
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < plot.values.size(); ++i) {
        lo = std::min(lo, plot.means[i]);
        hi = std::max(hi, plot.means[i]);
        // A band that is withheld must not stretch the y axis around something the reader cannot
        // see.
        if (band) {
            lo = std::min(lo, plot.low[i]);
            hi = std::max(hi, plot.high[i]);
        }
    }
    std::tie(f.yMin, f.yMax) = paddedRange(lo, hi, true);

    const Language language = plot.language;
    const std::string bandLegend =
        band ? std::string(message(language, "plot.sweep.legendBand"))
             : message(language, "plot.sweep.legendBandWithheld", {std::to_string(plot.bandRunsNeeded)});
    // Both texts stay empty without a break-even; the places that use them test plot.breakEven
    // first.
    const std::string first = plot.breakEven ? message(language, "plot.sweep.breakEven", {plot.breakEvenText}) : "";
    const std::string second = plot.breakEven ? message(language, "plot.sweep.interval", {plot.intervalText}) : "";
    std::string svg;
    // This is filled for a page only and has to live until the end, because end() writes the
    // legend from the rows given to it here.
    std::optional<FittedPicture> picture;
    if constexpr (Page) {
        picture.emplace(width, plot.title, plot.subtitle, plot.axisLabel, message(language, "plot.sweep.yAxis"));
        picture->row(Swatch::Line, "stroke=\"#1f5fbf\" stroke-width=\"2\"", message(language, "plot.sweep.legendMean"));
        if (band)
            picture->row(Swatch::Box, "fill=\"#1f5fbf\" fill-opacity=\"0.16\" stroke=\"#1f5fbf\" stroke-opacity=\"0.35\"",
                         bandLegend);
        else
            picture->row(Swatch::None, "", bandLegend);
        // On a page the break-even's value and interval go into the legend, where they can wrap;
        // the other picture writes them beside the marker further down.
        if (plot.breakEven) {
            picture->row(Swatch::Upright, "stroke=\"#e07b00\" stroke-width=\"1.5\"", first, "#b35f00");
            picture->row(Swatch::None, "", second, "#b35f00");
        }
        // From here on f holds the edges of the fitted picture, and all the drawing below follows
        // them through px() and py().
        picture->place(f, false, Labels::Numbers, false, Labels::Yen, language);
        svg = picture->start(language);
    } else {
        svg = header(plot.title, plot.subtitle, language);
        svg += axes(f, niceTicks(f.xMin, f.xMax, 10), niceTicks(f.yMin, f.yMax, 8), plot.axisLabel,
                    message(language, "plot.sweep.yAxis"));
    }

    // The outline runs along the high edge from left to right and back along the low edge. Values
    // 1, 2, 3 give x 1 2 3 3 2 1; without the reversal the polygon would cross itself. It comes
    // first because SVG paints later elements over earlier ones, so the curve stays on top of the
    // band.
    if (band) {
        std::vector<double> bandX(plot.values), bandY(plot.high);
        bandX.insert(bandX.end(), plot.values.rbegin(), plot.values.rend());
        bandY.insert(bandY.end(), plot.low.rbegin(), plot.low.rend());
        svg += "<polygon points=\"" + points(f, bandX, bandY) +
               "\" fill=\"#1f5fbf\" fill-opacity=\"0.16\" stroke=\"#1f5fbf\" stroke-opacity=\"0.35\" stroke-width=\"0.8\"/>\n";
    }
    svg += zeroLine(f, language);
    svg += "<polyline points=\"" + points(f, plot.values, plot.means) +
           "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    // The dots mark the values that were run, and they are all that shows of the curve when there
    // is a single value, as a line of one point has no length.
    for (std::size_t i = 0; i < plot.values.size(); ++i) {
        svg += "<circle cx=\"" + coordinate(f.px(plot.values[i])) + "\" cy=\"" + coordinate(f.py(plot.means[i])) +
               "\" r=\"2.8\" fill=\"#1f5fbf\"/>\n";
    }

    // Labels and the legend go where the curve is not: above it on the side it rises from.
    const bool rising = plot.means.back() >= plot.means.front();
    if (plot.breakEven) {
        const analysis::BreakEven& b = *plot.breakEven;
        // The marker sits where net gain is 0, so y0 is the height of the zero line and not that
        // of a data point.
        const double x = f.px(b.value), y0 = f.py(0);
        // The interval is a bar 10 px high centred on the zero line. It is at least 1 px wide,
        // since SVG does not draw a rectangle of zero width.
        svg += "<rect x=\"" + coordinate(f.px(b.low)) + "\" y=\"" + coordinate(y0 - 5) + "\" width=\"" +
               coordinate(std::max(f.px(b.high) - f.px(b.low), 1.0)) +
               "\" height=\"10\" fill=\"#e07b00\" fill-opacity=\"0.45\"/>\n";
        // End caps keep a narrow interval visible beside the marker.
        for (double end : {b.low, b.high})
            svg += line(f.px(end), y0 - 9, f.px(end), y0 + 9, "stroke=\"#b35f00\" stroke-width=\"1.5\"");
        svg += line(x, f.top, x, f.bottom, "stroke=\"#e07b00\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"");
        svg += "<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(y0) +
               "\" r=\"5\" fill=\"#e07b00\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
    }
    // The page's picture is complete here. The code below places its labels and legend by fixed
    // sizes meant for the full-size frame.
    if constexpr (Page) return svg + picture->end();
    if (plot.breakEven) {
        const analysis::BreakEven& b = *plot.breakEven;
        const double x = f.px(b.value), y0 = f.py(0);
        // Rough widths of the two lines (DejaVu Sans averages about 0.6 em a character).
        const double textWidth = std::max(0.62 * 14 * static_cast<double>(first.size()),
                                          0.6 * 11 * static_cast<double>(second.size()));
        // On a rising curve the free space is above left of the crossing or below right of it, on
        // a falling one above right or below left. The text starts on the upper one of the two.
        bool before = rising;  // text to the left of the line
        // The text changes sides when it would leave the frame. With the left edge at 104, a
        // marker at 300 and a text 250 wide, 300 - 8 - 250 = 42 is too far left, so it goes to the
        // right. If neither side has room, the second test decides and the text ends up on the
        // left.
        if (before && x - 8 - textWidth < f.left) before = false;
        if (!before && x + 8 + textWidth > f.right) before = true;
        const bool above = before == rising;
        const double tx = before ? x - 8 : x + 8;
        // The second line follows 16 px lower, so the baselines are y0 - 34 and y0 - 18, or y0 +
        // 28 and y0 + 44. Both pairs stay clear of the end caps, which reach 9 px from the zero
        // line.
        const double ty = above ? y0 - 34 : y0 + 28;
        const std::string anchor = before ? "end" : "start";
        // This begins with the quote that closes the fill attribute, so it must directly follow a
        // colour. The white stroke is painted under the letters and keeps them readable over
        // lines.
        const std::string halo = "\" stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
        svg += textElement(tx, ty, first,
                           "font-size=\"14\" font-weight=\"bold\" text-anchor=\"" + anchor + "\" fill=\"#b35f00" + halo);
        svg += textElement(tx, ty + 16, second, "font-size=\"11\" text-anchor=\"" + anchor + "\" fill=\"#b35f00" + halo);
    }

    // The sentence that replaces the band's name when it is withheld needs the wider box.
    const double boxWidth = band ? 330 : 430;
    // The box is in the upper corner away from the curve's high end. With the band and the frame
    // from 104 to 928, lx is 118 on the left or 590 on the right.
    const double lx = rising ? f.left + 14 : f.right - boxWidth - 8, ly = f.top + 16;
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" +
           coordinate(boxWidth) + "\" height=\"" + (plot.breakEven ? "58" : "40") +
           "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f5fbf\" stroke-width=\"2\""),
                     message(language, "plot.sweep.legendMean"));
    svg += legendRow(lx, ly + 18,
                     band ? "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(ly + 12) +
                                "\" width=\"22\" height=\"12\" fill=\"#1f5fbf\" fill-opacity=\"0.16\" stroke=\"#1f5fbf\" "
                                "stroke-opacity=\"0.35\"/>\n"
                          : std::string(),
                     bandLegend);
    // Rows are 18 px apart, so this third one is centred on ly + 36 and its upright swatch spans 7
    // px to either side. The box height of 58 instead of 40 makes room for it.
    if (plot.breakEven) {
        svg += legendRow(lx, ly + 36,
                         line(lx + 11, ly + 29, lx + 11, ly + 43, "stroke=\"#e07b00\" stroke-width=\"1.5\""),
                         message(language, "plot.sweep.legendBreakEven"));
    }
    svg += "</svg>\n";
    return svg;
}

// Turns a sweep's result into the numbers and finished texts that drawSweep needs, so that the
// drawing itself does not depend on the analysis types beyond the break-even.
SweepPlot sweepPlotOf(const analysis::SweepResult& s, Language language) {
    // The option name completes the catalogue keys of the title and the axis, so a condition that
    // can be swept needs an entry under both "plot.name." and "plot.axis.".
    const std::string option(conditionFields[static_cast<std::size_t>(s.vary.field)].option);
    SweepPlot plot;
    plot.language = language;
    plot.title = message(language, "plot.sweep.title",
                         {message(language, "plot.name." + option), std::to_string(s.runs),
                          std::to_string(s.base.dayCount)});
    const std::string first = std::to_string(s.seed), last = std::to_string(analysis::lastSeed(s));
    plot.subtitle = s.breakEven ? message(language, "plot.sweep.subtitleBreakEven",
                                          {first, last, breakEvenValueText(s, s.breakEven->value)})
                                : message(language, "plot.sweep.subtitleNoCrossing", {first, last});
    plot.axisLabel = message(language, "plot.axis." + option);
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        plot.values.push_back(s.vary.grid[g].value);
        plot.means.push_back(s.values[g].daily.mean);
        const analysis::QuantileEstimate &low = s.values[g].percentiles[0], &high = s.values[g].percentiles[2];
        // The values are stored even when they are withheld, so that low and high keep the same
        // length as values and can be read by the same index.
        plot.low.push_back(low.value);
        plot.high.push_back(high.value);
        // One withheld percentile at one value withholds the whole band, and the largest need is
        // kept: if one end asks for 60 runs and the other for 100, the legend says 100.
        if (!low.shown() || !high.shown())
            plot.bandRunsNeeded = std::max({plot.bandRunsNeeded, low.runsNeeded, high.runsNeeded});
    }
    plot.breakEven = s.breakEven;
    if (s.breakEven) {
        plot.breakEvenText = breakEvenValueText(s, s.breakEven->value);
        plot.intervalText = breakEvenIntervalText(s, *s.breakEven, language);
    }
    return plot;
}

}  // namespace

// The width passed here is not used by this form of the drawing, which takes its size from the
// default frame.
std::string renderSweepPlot(const SweepPlot& plot) { return drawSweep<false>(plot, plotWidth); }
std::string renderSweepPlot(const SweepPlot& plot, int width) { return drawSweep<true>(plot, width); }
std::string sweepPlotSvg(const analysis::SweepResult& sweep, Language language) {
    return renderSweepPlot(sweepPlotOf(sweep, language));
}
std::string sweepPlotSvg(const analysis::SweepResult& sweep, Language language, int width) {
    return renderSweepPlot(sweepPlotOf(sweep, language), width);
}

}  // namespace pachisim::render
