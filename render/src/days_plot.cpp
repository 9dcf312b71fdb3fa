// The balance graph of a days analysis: the cumulative net gain over the
// days, with the deepest drawdown marked.

#include <algorithm>
#include <optional>
#include <vector>

#include "pachisim/render/format.hpp"
#include "pachisim/render/svg.hpp"
#include "pachisim/render/text.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
using namespace detail;

namespace {

// Text anchored so that it stays inside the plot area near x.
std::string anchorFor(const Frame& f, double x) {
    // The right half gets "end", so the text runs leftwards from x; at the exact middle it is
    // "start".
    return x > (f.left + f.right) / 2 ? "end" : "start";
}

}  // namespace

namespace {

// Drawn for a page box (Page, `width` px) or as the command line's
// picture; each entry point below uses one of the two, so that a program
// that draws only one of them holds only its code.
template <bool Page>
std::string drawDays(const DaysPlot& plot, [[maybe_unused]] int width) {
    const std::size_t days = plot.cumulative.size();
    // One point more than there are days: day 0 with balance 0 comes first, so an index into xs
    // and ys is the day number. Cumulative gains of 500 and -200 give ys = 0, 500, -200.
    std::vector<double> xs(days + 1), ys(days + 1, 0.0);
    for (std::size_t k = 0; k <= days; ++k) xs[k] = static_cast<double>(k);
    std::copy(plot.cumulative.begin(), plot.cumulative.end(), ys.begin() + 1);

    Frame f;
    f.xMin = 0;
    f.xMax = static_cast<double>(days);
    // The start point keeps ys from being empty, so both iterators can be dereferenced even for a
    // plot without days.
    const auto [lo, hi] = paddedRange(*std::min_element(ys.begin(), ys.end()),
                                      *std::max_element(ys.begin(), ys.end()), true);
    f.yMin = lo;
    f.yMax = hi;

    const Language language = plot.language;
    const analysis::Drawdown& d = plot.drawdown;
    // Made once for both forms: the page form puts it in a legend row, the command line's picture
    // writes it near the trough.
    const std::string drawdownLabel =
        message(language, "plot.days.drawdownLabel",
                {groupedNumber(d.amount, 0), std::to_string(d.peakDay), std::to_string(d.troughDay)});
    std::string svg;
    // Filled in the Page branch alone and read again at the end of that form; the other form
    // leaves it empty.
    std::optional<FittedPicture> picture;
    if constexpr (Page) {
        picture.emplace(width, plot.title, plot.subtitle, message(language, "plot.days.xAxis"),
                        message(language, "plot.days.yAxis"));
        picture->row(Swatch::Line, "stroke=\"#1f5fbf\" stroke-width=\"2\"", message(language, "plot.days.legendLine"));
        if (d.amount > 0) picture->row(Swatch::Line, "stroke=\"#d62728\" stroke-width=\"2.2\"", drawdownLabel, "#b01d1d");
        picture->place(f, true, Labels::Numbers, false, Labels::Yen, language);
        svg = picture->start(language);
    } else {
        svg = header(plot.title, plot.subtitle, language);
        svg += axes(f, niceTicks(f.xMin, f.xMax, 10, true), niceTicks(f.yMin, f.yMax, 8),
                    message(language, "plot.days.xAxis"), message(language, "plot.days.yAxis"));
    }

    // An amount of 0 means that the balance did not fall, so there is no peak or trough to mark.
    // The band comes before the zero line and the curve because SVG paints in document order and
    // later elements cover earlier ones.
    if (d.amount > 0) {
        // The band reaches from peak day to trough day over the full height of the plot area, and
        // is at least 1 unit wide even where the two days nearly coincide.
        const double x1 = f.px(d.peakDay), x2 = f.px(d.troughDay);
        svg += "<rect x=\"" + coordinate(x1) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
               coordinate(std::max(x2 - x1, 1.0)) + "\" height=\"" + coordinate(f.bottom - f.top) +
               "\" fill=\"#d62728\" fill-opacity=\"0.08\"/>\n";
    }
    svg += zeroLine(f, language);
    svg += "<polyline points=\"" + points(f, xs, ys) +
           "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.6\" stroke-linejoin=\"round\"/>\n";
    if (d.amount > 0) {
        // The end iterator is exclusive, hence the + 1 that takes in the trough: peakDay 2 and
        // troughDay 4 copy the points 2, 3 and 4. This needs peakDay <= troughDay <= days, with
        // days counted from the start point 0.
        const std::vector<double> dx(xs.begin() + d.peakDay, xs.begin() + d.troughDay + 1);
        const std::vector<double> dy(ys.begin() + d.peakDay, ys.begin() + d.troughDay + 1);
        svg += "<polyline points=\"" + points(f, dx, dy) +
               "\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"2.2\" stroke-linejoin=\"round\"/>\n";
        // The dashed lines form a corner: one runs level from the peak to the trough's day, the
        // other drops from there to the trough, so its length is the drawdown.
        const double px = f.px(d.peakDay), tx = f.px(d.troughDay);
        const double peakY = f.py(d.peakValue), troughY = f.py(d.troughValue);
        svg += line(tx, peakY, tx, troughY, "stroke=\"#d62728\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
        svg += line(px, peakY, tx, peakY, "stroke=\"#d62728\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
        // A hollow circle for the peak and a filled one for the trough, drawn after the lines so
        // that they cover the line ends.
        svg += "<circle cx=\"" + coordinate(px) + "\" cy=\"" + coordinate(peakY) +
               "\" r=\"4\" fill=\"#ffffff\" stroke=\"#d62728\" stroke-width=\"2\"/>\n";
        svg += "<circle cx=\"" + coordinate(tx) + "\" cy=\"" + coordinate(troughY) +
               "\" r=\"4\" fill=\"#d62728\"/>\n";
    }
    // The page form is finished here, as its legend was given to picture above. What follows
    // places the label and the legend box by hand for the other form.
    if constexpr (Page) return svg + picture->end();
    if (d.amount > 0) {
        const double px = f.px(d.peakDay), tx = f.px(d.troughDay);
        const double troughY = f.py(d.troughValue);
        const std::string& label = drawdownLabel;
        // Centred between the two days and 18 below the trough, but kept 8 above the lower edge.
        // SVG's y grows downwards, so std::min picks the higher place: with the trough at 390 and
        // the bottom at 400, it is min(408, 392) = 392.
        const double labelX = (px + tx) / 2;
        const double labelY = std::min(troughY + 18, f.bottom - 8);
        // paint-order="stroke" puts the white outline beneath the letters, which keeps them
        // legible where they cross the curve.
        svg += textElement(labelX, labelY, label,
                           "font-size=\"12\" text-anchor=\"" + anchorFor(f, labelX) +
                               "\" fill=\"#b01d1d\" stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"");
    }

    // lx and ly are the start of the first row's line sample; the box begins 6 to the left and 10
    // above. Rows are 18 apart, so its height is 22 for one row and 18 more, 40, when the drawdown
    // has its own.
    const double lx = f.left + 14, ly = f.top + 16;
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"250\" height=\"" +
           (d.amount > 0 ? "40" : "22") + "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f5fbf\" stroke-width=\"2\""),
                     message(language, "plot.days.legendLine"));
    if (d.amount > 0) {
        svg += legendRow(lx, ly + 18,
                         line(lx, ly + 18, lx + 22, ly + 18, "stroke=\"#d62728\" stroke-width=\"2.2\""),
                         message(language, "plot.days.legendDrawdown"));
    }
    svg += "</svg>\n";
    return svg;
}

// Gathers texts and figures so that drawing needs no report: the cumulative gains and the drawdown
// must come from the same report, since the drawdown's days index those gains. `wording` affects
// the conditions in the subtitle and nothing else.
DaysPlot daysPlotOf(const analysis::DaysReport& report, Language language, ConditionsWording wording) {
    const RunParameters& p = report.parameters;
    DaysPlot plot;
    plot.language = language;
    plot.title = message(language, "plot.days.title",
                         {countedMessage(language, "count.day", p.dayCount), std::to_string(report.seed)});
    plot.subtitle = message(language, "plot.days.subtitle",
                            {conditionsLine(p, language, wording), formatFixed(report.summary.meanNetGain, 0)});
    plot.cumulative = report.cumulative;
    plot.drawdown = report.summary.drawdown;
    return plot;
}

}  // namespace

// The picture form does not read `width`; plotWidth just fills the parameter.
std::string renderDaysPlot(const DaysPlot& plot) { return drawDays<false>(plot, plotWidth); }
std::string renderDaysPlot(const DaysPlot& plot, int width) { return drawDays<true>(plot, width); }
std::string daysPlotSvg(const analysis::DaysReport& report, Language language) {
    return renderDaysPlot(daysPlotOf(report, language, ConditionsWording::Short));
}
std::string daysPlotSvg(const analysis::DaysReport& report, Language language, int width) {
    return renderDaysPlot(daysPlotOf(report, language, ConditionsWording::Page), width);
}

}  // namespace pachisim::render
