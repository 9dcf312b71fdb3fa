// SVG line charts: a frame that maps data to the picture, axes with ticks,
// then the two plots built from it. Coordinates are written with two
// decimals, so the same data always gives the same text.

#include "pachisim/render/svg.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "pachisim/fields.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/text.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace detail {

// Picture coordinate with two decimals ("-0.00" shows as "0.00").
std::string coordinate(double v) { return formatFixed(v, 2); }

// Titles, labels and the font name pass through here on their way into the markup. The attribute
// strings given to textElement and line do not, so callers must pass those already well formed.
std::string escaped(std::string_view text) { return xmlText(text); }

// The range [lo, hi] with 0 in it, widened by a margin, never empty. A
// range narrower than a billionth of its values (two values a rounding
// apart) is widened as a single value is: its ticks could not be told apart.
std::pair<double, double> paddedRange(double lo, double hi, bool withZero) {
    // Both renderers pass true, which is what lets zeroLine and the break-even marker use py(0)
    // and land inside the plot area.
    if (withZero) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    // Written as a negated "greater than" so that equality also enters: for lo = hi = 0 the test
    // is 0 > 0, and the result is -1 to 1. Without 0 forced in, lo = hi = 50 gives 45 to 55. The
    // nonzero width matters because py divides by it.
    if (!(hi - lo > std::max(std::abs(lo), std::abs(hi)) * 1e-9)) {
        const double half = lo == 0 ? 1 : std::abs(lo) * 0.1;
        return {lo - half, hi + half};
    }
    // Six percent of the width goes on each side: 0 to 100 becomes -6 to 106, so the curve does
    // not touch the frame.
    const double margin = (hi - lo) * 0.06;
    return {lo - margin, hi + margin};
}

// Pairs xs[i] with ys[i] and is bounded by xs alone, so ys must be at least as long. Empty input
// gives an empty string.
std::string points(const Frame& f, const std::vector<double>& xs, const std::vector<double>& ys) {
    std::string text;
    for (std::size_t i = 0; i < xs.size(); ++i)
        text += (i ? " " : "") + coordinate(f.px(xs[i])) + "," + coordinate(f.py(ys[i]));
    return text;
}

// y is the text's baseline, not its top, which is why callers add a few units to centre text on a
// line.
std::string textElement(double x, double y, std::string_view text, std::string_view attributes) {
    return "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" " + std::string(attributes) + ">" +
           escaped(text) + "</text>\n";
}

std::string line(double x1, double y1, double x2, double y2, std::string_view attributes) {
    return "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" + coordinate(x2) +
           "\" y2=\"" + coordinate(y2) + "\" " + std::string(attributes) + "/>\n";
}

// The picture's frame, fonts (the language's, from the catalogue), title and subtitle.
std::string header(std::string_view title, std::string_view subtitle, Language language) {
    // The XML declaration has to be the very first text of the document. The svg element opened
    // below stays open: each renderer appends its content and then the closing tag.
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The cast to int makes the size print as 960 by 560; std::to_string on a double would add six
    // decimals.
    const std::string width = std::to_string(static_cast<int>(kWidth));
    const std::string height = std::to_string(static_cast<int>(kHeight));
    // The font family is set once on the root and inherited by every text element. It is escaped
    // because a quote inside a font list would otherwise end the attribute.
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
           "\" viewBox=\"0 0 " + width + " " + height + "\" font-family=\"" + escaped(message(language, "plot.font")) + "\">\n";
    svg += "<title>" + escaped(title) + "</title>\n";
    // SVG paints in document order, so the background has to precede everything visible.
    svg += "<rect x=\"0\" y=\"0\" width=\"" + coordinate(kWidth) + "\" height=\"" + coordinate(kHeight) +
           "\" fill=\"#ffffff\"/>\n";
    svg += textElement(kLeft, 30, title, "font-size=\"18\" font-weight=\"bold\" fill=\"#222222\"");
    svg += textElement(kLeft, 52, subtitle, "font-size=\"13\" fill=\"#555555\"");
    return svg;
}

// Grid lines, tick labels, the frame and the two axis titles.
std::string axes(const Frame& f, const Ticks& xTicks, const Ticks& yTicks, std::string_view xTitle,
                 std::string_view yTitle) {
    std::string svg;
    // The label sits 8 left of the frame and ends there, so numbers of different lengths align on
    // the right. The extra 4 lowers the baseline to centre 12-unit digits on the grid line.
    for (double y : yTicks.values) {
        svg += line(f.left, f.py(y), f.right, f.py(y), "stroke=\"#e4e4e4\" stroke-width=\"1\"");
        svg += textElement(f.left - 8, f.py(y) + 4, groupedNumber(y, yTicks.decimals),
                           "font-size=\"12\" text-anchor=\"end\" fill=\"#333333\"");
    }
    for (double x : xTicks.values) {
        svg += line(f.px(x), f.top, f.px(x), f.bottom, "stroke=\"#eeeeee\" stroke-width=\"1\"");
        svg += line(f.px(x), f.bottom, f.px(x), f.bottom + 5, "stroke=\"#333333\" stroke-width=\"1\"");
        svg += textElement(f.px(x), f.bottom + 20, groupedNumber(x, xTicks.decimals),
                           "font-size=\"12\" text-anchor=\"middle\" fill=\"#333333\"");
    }
    // Drawn after the grid so that its border covers the ends of the grid lines; it has no fill,
    // which would hide them.
    svg += "<rect x=\"" + coordinate(f.left) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
           coordinate(f.right - f.left) + "\" height=\"" + coordinate(f.bottom - f.top) +
           "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\"/>\n";
    svg += textElement((f.left + f.right) / 2, kHeight - 22, xTitle,
                       "font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\"");
    // The title is centred on (22, yMid) and rotated by -90 degrees about that same point, so it
    // reads upwards and stays centred on the plot's height. Both uses of yMid must stay equal.
    const double yMid = (f.top + f.bottom) / 2;
    svg += "<text x=\"22\" y=\"" + coordinate(yMid) + "\" font-size=\"14\" text-anchor=\"middle\" fill=\"#222222\" "
           "transform=\"rotate(-90 22 " + coordinate(yMid) + ")\">" + escaped(yTitle) + "</text>\n";
    return svg;
}

// Needs 0 within the frame's y range; py does not clip, so otherwise the line would fall outside
// the plot area.
std::string zeroLine(const Frame& f, Language language) {
    return line(f.left, f.py(0), f.right, f.py(0), "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"") +
           textElement(f.right - 4, f.py(0) - 5, message(language, "plot.zero"),
                       "font-size=\"11\" text-anchor=\"end\" fill=\"#000000\"");
}

// A legend row: a swatch drawn by `swatch` at (x, y) and its text.
std::string legendRow(double x, double y, const std::string& swatch, std::string_view text) {
    // The swatch is complete markup that the caller has already placed at (x, y); only the text is
    // placed here, starting 30 to the right to clear a swatch 22 wide.
    return swatch + textElement(x + 30, y + 4, text, "font-size=\"12\" fill=\"#222222\"");
}

// Text anchored so that it stays inside the plot area near x.
std::string anchorFor(const Frame& f, double x) {
    return x > (f.left + f.right) / 2 ? "end" : "start";
}

}  // namespace detail

using namespace detail;

// Picks a step of 1, 2 or 5 times a power of ten near (hi - lo) / target and lists its multiples
// within [lo, hi]. Needs hi > lo and a positive target, since the logarithm of the raw step is
// taken. The target is approximate: -6 to 106 with target 8 gives a raw step of 14, a step of 10
// and the eleven ticks 0 to 100.
Ticks niceTicks(double lo, double hi, int target, bool wholeNumbers) {
    const double raw = (hi - lo) / target;
    // Rounding down, also for negative logarithms, leaves `normal` between 1 and 10: 14 gives
    // exponent 1 and 1.4, while 0.08 gives exponent -2 and 8.
    int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double normal = raw / std::pow(10.0, exponent);
    std::int64_t multiple = normal < 1.5 ? 1 : normal < 3 ? 2 : normal < 7 ? 5 : 10;
    // Ten is carried into the exponent because the exponent also sets the decimals: a raw step of
    // 0.08 becomes 1 * 10^-1, labelled 0.1 and not 0.10.
    if (multiple == 10) {
        multiple = 1;
        ++exponent;
    }
    // A step below 1 is raised to 1. Five days with target 10 give a raw step of 0.5, and the
    // ticks become 0, 1, 2, 3, 4, 5 with no half days.
    if (wholeNumbers && exponent < 0) {
        multiple = 1;
        exponent = 0;
    }
    // The step is multiple * 10^exponent; tick k is k * multiple * 10^exponent,
    // a whole number times a power of ten, divided (or multiplied) once so
    // that it rounds only once.
    const double power = std::pow(10.0, std::abs(exponent));  // exact up to 10^22
    // With a step of 0.1, tick 3 is 3 / 10, the double nearest to 0.3; 3 * 0.1 would give a
    // slightly larger one, which could miss an upper bound of 0.3.
    const auto tick = [&](std::int64_t k) {
        const double units = static_cast<double>(k * multiple);
        return exponent < 0 ? units / power : units * power;
    };
    // Used only to find the first k; tick positions come from `tick`, so rounding here does not
    // reach them.
    const double step = exponent < 0 ? static_cast<double>(multiple) / power : static_cast<double>(multiple) * power;
    Ticks ticks;
    // A step of 0.05 is 5 * 10^-2 and needs two decimals; steps of 1 and above need none.
    ticks.decimals = std::max(0, -exponent);
    // Both ends of the range are included. The division by the rounded step can start k one too
    // low, so each tick is checked against lo again before it is kept.
    for (auto k = static_cast<std::int64_t>(std::ceil(lo / step)); tick(k) <= hi; ++k) {
        if (tick(k) >= lo) ticks.values.push_back(tick(k));
    }
    return ticks;
}

// Builds the picture from back to front: grid, drawdown shading, zero line, curve, drawdown marks,
// legend. Needs at least one day, because px divides by the number of days.
std::string renderDaysPlot(const DaysPlot& plot) {
    const std::size_t days = plot.cumulative.size();
    // Point 0 is the start with a total of 0, and point k is the total after day k. Totals of -500
    // and 200 give (0, 0), (1, -500) and (2, 200). Because of this shift a day number is also an
    // index into both vectors.
    std::vector<double> xs(days + 1), ys(days + 1, 0.0);
    for (std::size_t k = 0; k <= days; ++k) xs[k] = static_cast<double>(k);
    std::copy(plot.cumulative.begin(), plot.cumulative.end(), ys.begin() + 1);

    Frame f;
    f.xMin = 0;
    f.xMax = static_cast<double>(days);
    // ys holds at least the starting point, so the minimum and maximum exist before they are
    // dereferenced.
    const auto [lo, hi] = paddedRange(*std::min_element(ys.begin(), ys.end()),
                                      *std::max_element(ys.begin(), ys.end()), true);
    f.yMin = lo;
    f.yMax = hi;

    const Language language = plot.language;
    std::string svg = header(plot.title, plot.subtitle, language);
    svg += axes(f, niceTicks(f.xMin, f.xMax, 10, true), niceTicks(f.yMin, f.yMax, 8),
                message(language, "plot.days.xAxis"), message(language, "plot.days.yAxis"));

    const analysis::Drawdown& d = plot.drawdown;
    // With no drawdown the shading, the marks and the second legend row are all left out. The
    // shading comes before the curve so as to lie under it, and is at least 1 wide to remain
    // visible over many days.
    if (d.amount > 0) {
        const double x1 = f.px(d.peakDay), x2 = f.px(d.troughDay);
        svg += "<rect x=\"" + coordinate(x1) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
               coordinate(std::max(x2 - x1, 1.0)) + "\" height=\"" + coordinate(f.bottom - f.top) +
               "\" fill=\"#d62728\" fill-opacity=\"0.08\"/>\n";
    }
    svg += zeroLine(f, language);
    svg += "<polyline points=\"" + points(f, xs, ys) +
           "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1.6\" stroke-linejoin=\"round\"/>\n";
    if (d.amount > 0) {
        // The end of the copied range is exclusive, so the + 1 brings in the trough: peak day 2
        // and trough day 5 copy four points. Needs 0 <= peakDay <= troughDay <= days.
        const std::vector<double> dx(xs.begin() + d.peakDay, xs.begin() + d.troughDay + 1);
        const std::vector<double> dy(ys.begin() + d.peakDay, ys.begin() + d.troughDay + 1);
        svg += "<polyline points=\"" + points(f, dx, dy) +
               "\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"2.2\" stroke-linejoin=\"round\"/>\n";
        const double px = f.px(d.peakDay), tx = f.px(d.troughDay);
        const double peakY = f.py(d.peakValue), troughY = f.py(d.troughValue);
        // The two dashed lines meet above or at the trough at the peak's height, so the vertical
        // one shows the size of the fall.
        svg += line(tx, peakY, tx, troughY, "stroke=\"#d62728\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
        svg += line(px, peakY, tx, peakY, "stroke=\"#d62728\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");
        // The circles follow the lines to cover their ends; the peak is hollow and the trough
        // filled.
        svg += "<circle cx=\"" + coordinate(px) + "\" cy=\"" + coordinate(peakY) +
               "\" r=\"4\" fill=\"#ffffff\" stroke=\"#d62728\" stroke-width=\"2\"/>\n";
        svg += "<circle cx=\"" + coordinate(tx) + "\" cy=\"" + coordinate(troughY) +
               "\" r=\"4\" fill=\"#d62728\"/>\n";
        const std::string label = message(language, "plot.days.drawdownLabel",
                                          {groupedNumber(d.amount, 0), std::to_string(d.peakDay),
                                           std::to_string(d.troughDay)});
        const double labelX = (px + tx) / 2;
        // Picture y grows downwards. The label goes 18 below the trough but no lower than 8 above
        // the frame's bottom edge: with the bottom at 488, a trough at 475 puts it at 480, not
        // 493.
        const double labelY = std::min(troughY + 18, f.bottom - 8);
        // paint-order puts the white outline beneath the fill, so the label stays readable where
        // it crosses the curve.
        svg += textElement(labelX, labelY, label,
                           "font-size=\"12\" text-anchor=\"" + anchorFor(f, labelX) +
                               "\" fill=\"#b01d1d\" stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"");
    }

    const double lx = f.left + 14, ly = f.top + 16;
    // Rows are 18 apart, so the box grows from 22 to 40 when the drawdown row is present.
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

// Needs at least one value, in ascending order since the first and last are taken as the x range,
// and means, low and high of the same length as values.
std::string renderSweepPlot(const SweepPlot& plot) {
    Frame f;
    f.xMin = plot.values.front();
    f.xMax = plot.values.back();
    // A single value would make px divide by zero, so the range is opened around it: 20 gives 19
    // to 21, and 0 gives -1 to 1.
    if (!(f.xMax > f.xMin)) {
        const double half = f.xMin == 0 ? 1 : std::abs(f.xMin) * 0.05;
        f.xMin -= half;
        f.xMax += half;
    }
    // The means are included beside the band's edges because a few extreme results can pull a mean
    // outside its percentiles.
    double lo = 0, hi = 0;
    for (std::size_t i = 0; i < plot.values.size(); ++i) {
        lo = std::min({lo, plot.low[i], plot.means[i]});
        hi = std::max({hi, plot.high[i], plot.means[i]});
    }
    std::tie(f.yMin, f.yMax) = paddedRange(lo, hi, true);

    const Language language = plot.language;
    std::string svg = header(plot.title, plot.subtitle, language);
    svg += axes(f, niceTicks(f.xMin, f.xMax, 10), niceTicks(f.yMin, f.yMax, 8), plot.axisLabel,
                message(language, "plot.sweep.yAxis"));

    // The outline runs along the upper edge left to right and back along the lower edge, so it
    // does not cross itself: values 1, 2, 3 give x as 1, 2, 3, 3, 2, 1.
    std::vector<double> bandX(plot.values), bandY(plot.high);
    bandX.insert(bandX.end(), plot.values.rbegin(), plot.values.rend());
    bandY.insert(bandY.end(), plot.low.rbegin(), plot.low.rend());
    svg += "<polygon points=\"" + points(f, bandX, bandY) +
           "\" fill=\"#1f5fbf\" fill-opacity=\"0.16\" stroke=\"#1f5fbf\" stroke-opacity=\"0.35\" stroke-width=\"0.8\"/>\n";
    svg += zeroLine(f, language);
    svg += "<polyline points=\"" + points(f, plot.values, plot.means) +
           "\" fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    // The dots mark the values actually simulated, and keep a sweep of one value visible, where a
    // polyline has no segment to draw.
    for (std::size_t i = 0; i < plot.values.size(); ++i) {
        svg += "<circle cx=\"" + coordinate(f.px(plot.values[i])) + "\" cy=\"" + coordinate(f.py(plot.means[i])) +
               "\" r=\"2.8\" fill=\"#1f5fbf\"/>\n";
    }

    // Labels and the legend go where the curve is not: above it on the side it rises from.
    const bool rising = plot.means.back() >= plot.means.front();
    if (plot.breakEven) {
        const analysis::BreakEven& b = *plot.breakEven;
        const double x = f.px(b.value), y0 = f.py(0);
        // The interval is a bar centred on the zero line, at least 1 wide. The dashed line and the
        // dot are drawn after it so that they stay on top.
        svg += "<rect x=\"" + coordinate(f.px(b.low)) + "\" y=\"" + coordinate(y0 - 5) + "\" width=\"" +
               coordinate(std::max(f.px(b.high) - f.px(b.low), 1.0)) +
               "\" height=\"10\" fill=\"#e07b00\" fill-opacity=\"0.45\"/>\n";
        // End caps keep a narrow interval visible beside the marker.
        for (double end : {b.low, b.high})
            svg += line(f.px(end), y0 - 9, f.px(end), y0 + 9, "stroke=\"#b35f00\" stroke-width=\"1.5\"");
        svg += line(x, f.top, x, f.bottom, "stroke=\"#e07b00\" stroke-width=\"1.5\" stroke-dasharray=\"4 3\"");
        svg += "<circle cx=\"" + coordinate(x) + "\" cy=\"" + coordinate(y0) +
               "\" r=\"5\" fill=\"#e07b00\" stroke=\"#ffffff\" stroke-width=\"1.5\"/>\n";
        const std::string first = message(language, "plot.sweep.breakEven", {plot.breakEvenText});
        const std::string second = message(language, "plot.sweep.interval", {plot.intervalText});
        // Rough widths of the two lines (DejaVu Sans averages about 0.6 em a character).
        const double textWidth = std::max(0.62 * 14 * static_cast<double>(first.size()),
                                          0.6 * 11 * static_cast<double>(second.size()));
        // Left of its crossing a rising curve is below zero, so the space above left is free; for
        // a falling one it is above right.
        bool before = rising;  // text to the left of the line
        // Flips to the right if the text would pass the left edge: x = 200 and a width of 150 end
        // at 42, short of 104. The second test runs on the outcome of the first, so text that fits
        // on neither side ends up on the left.
        if (before && x - 8 - textWidth < f.left) before = false;
        if (!before && x + 8 + textWidth > f.right) before = true;
        // After a flip to the other side the free space is below the zero line, so the text
        // changes its height along with its side.
        const bool above = before == rising;
        const double tx = before ? x - 8 : x + 8;
        const double ty = above ? y0 - 34 : y0 + 28;
        const std::string anchor = before ? "end" : "start";
        // Starts with the quote that closes the fill attribute left open in the two calls below,
        // so it must come directly after the colour.
        const std::string halo = "\" stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
        svg += textElement(tx, ty, first,
                           "font-size=\"14\" font-weight=\"bold\" text-anchor=\"" + anchor + "\" fill=\"#b35f00" + halo);
        svg += textElement(tx, ty + 16, second, "font-size=\"11\" text-anchor=\"" + anchor + "\" fill=\"#b35f00" + halo);
    }

    const double boxWidth = 330;
    // A rising curve leaves the upper left corner free, a falling one the upper right; the box is
    // drawn from lx - 6.
    const double lx = rising ? f.left + 14 : f.right - boxWidth - 8, ly = f.top + 16;
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" +
           coordinate(boxWidth) + "\" height=\"" + (plot.breakEven ? "58" : "40") +
           "\" fill=\"#ffffff\" fill-opacity=\"0.85\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f5fbf\" stroke-width=\"2\""),
                     message(language, "plot.sweep.legendMean"));
    svg += legendRow(lx, ly + 18,
                     "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(ly + 12) +
                         "\" width=\"22\" height=\"12\" fill=\"#1f5fbf\" fill-opacity=\"0.16\" stroke=\"#1f5fbf\" "
                         "stroke-opacity=\"0.35\"/>\n",
                     message(language, "plot.sweep.legendBand"));
    if (plot.breakEven) {
        svg += legendRow(lx, ly + 36,
                         line(lx + 11, ly + 29, lx + 11, ly + 43, "stroke=\"#e07b00\" stroke-width=\"1.5\""),
                         message(language, "plot.sweep.legendBreakEven"));
    }
    svg += "</svg>\n";
    return svg;
}

namespace {

// A short line of the conditions for a plot's subtitle.
std::string conditionsLine(const RunParameters& p, Language language) {
    // The values are passed by position, so their order must agree with the catalogue text in
    // every language.
    return message(language, "plot.conditions",
                   {readableNumber(p.exchangeRate), readableNumber(p.spinRate), readableNumber(p.ballsPerRound),
                    readableNumber(p.supportBallDelta), readableNumber(p.playHours), readableNumber(p.savedBalls),
                    std::to_string(p.carryOver)});
}

}  // namespace

std::string daysPlotSvg(const analysis::DaysReport& report, Language language) {
    const RunParameters& p = report.parameters;
    DaysPlot plot;
    plot.language = language;
    plot.title = message(language, "plot.days.title",
                         {countedMessage(language, "count.day", p.dayCount), std::to_string(report.seed)});
    plot.subtitle = message(language, "plot.days.subtitle",
                            {conditionsLine(p, language), formatFixed(report.summary.meanNetGain, 0)});
    plot.cumulative = report.cumulative;
    plot.drawdown = report.summary.drawdown;
    return renderDaysPlot(plot);
}

std::string sweepPlotSvg(const analysis::SweepResult& s, Language language) {
    // The field's numeric value is the index into conditionFields, so the two must keep the same
    // order. The option's name then completes the message keys for the title and the axis, which
    // need an entry for each option that can be swept.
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
    // Grid point g and result g belong together, so the grid must be at least as long as the
    // results. Percentiles 0 and 2 become the lower and upper edges of the band.
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        plot.values.push_back(s.vary.grid[g].value);
        plot.means.push_back(s.values[g].daily.mean);
        plot.low.push_back(s.values[g].percentiles[0]);
        plot.high.push_back(s.values[g].percentiles[2]);
    }
    plot.breakEven = s.breakEven;
    // The two texts stay empty without a break-even point; renderSweepPlot reads them only when
    // there is one.
    if (s.breakEven) {
        plot.breakEvenText = breakEvenValueText(s, s.breakEven->value);
        plot.intervalText = breakEvenIntervalText(s, *s.breakEven, language);
    }
    return renderSweepPlot(plot);
}

}  // namespace pachisim::render
