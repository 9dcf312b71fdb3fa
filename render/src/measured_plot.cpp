// The chart of a measured spin rate: how likely each true rate is after
// the spins counted, split at the break-even, with its 95 % interval.

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

#include "pachisim/analysis/measured.hpp"
#include "pachisim/render/measured.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {

using namespace detail;

namespace {

// Drawn for a page box (Page, `width` px) or as the command line's
// picture; each entry point below uses one of the two, so that a program
// that draws only one of them holds only its code.
template <bool Page>
std::string drawMeasured(const analysis::MeasuredResult& m, Language language, [[maybe_unused]] int width) {
    const Language l = language;
    // From the 0.05th to the 99.95th percentile, and the break-even.
    double from = analysis::spinRateQuantile(m.posterior, 0.0005);
    // The two quantiles leave 0.05 % of the probability out on each side, so a long thin tail does
    // not squeeze the part worth seeing.
    double to = analysis::spinRateQuantile(m.posterior, 0.9995);
    if (m.breakEven) {
        // Stretches the range just far enough to take in the break-even. With quantiles of 17.2
        // and 21.5, a break-even of 23 moves the upper end to 23 and leaves the lower one alone.
        from = std::min(from, *m.breakEven);
        to = std::max(to, *m.breakEven);
    }
    Frame f;
    std::tie(f.xMin, f.xMax) = paddedRange(from, to, false);
    // Clamped after the padding, since the padding itself can push an end below 0 or above
    // ratePerBallShare, where no spin rate can lie.
    f.xMin = std::max(f.xMin, 0.0);
    f.xMax = std::min(f.xMax, analysis::ratePerBallShare);
    constexpr int kSamples = 240;
    std::vector<double> xs, ys;
    double peak = 0;
    // Runs to kSamples inclusive, which makes 241 points and puts one on each end of the frame.
    // From 16 to 22 the step is 0.025, and i = 120 falls on 19.
    for (int i = 0; i <= kSamples; ++i) {
        const double x = f.xMin + (f.xMax - f.xMin) * i / kSamples;
        xs.push_back(x);
        ys.push_back(analysis::spinRateDensity(m.posterior, x));
        peak = std::max(peak, ys.back());
    }
    // A density that goes to infinity at an end (no spins, or every ball a spin) is cut at the frame.
    f.yMin = 0;
    // Leaves 15 % of headroom above the curve, so a peak of 0.4 gives a frame up to 0.46. The
    // fallback of 1 keeps the vertical range from being empty when no sample is above 0.
    f.yMax = peak > 0 ? peak * 1.15 : 1;
    for (double& y : ys) y = std::min(y, f.yMax);

    const std::string title = message(l, "measured.plot.title", {formatNumber(m.spins), yenAmount(l, m.yen)});
    const std::string subtitle =
        message(l, "measured.plot.subtitle", {rate(m.median), rate(m.low95), rate(m.high95)});
    // The split is strict and the line's test inclusive: a break-even exactly on the frame's edge
    // still gets its line and label, but no second area, which would have no width.
    const bool split = m.breakEven && *m.breakEven > f.xMin && *m.breakEven < f.xMax;
    const bool breakEvenShown = m.breakEven && *m.breakEven >= f.xMin && *m.breakEven <= f.xMax;
    std::string svg;
    // Stays empty in the command line's version, so each use of it has to sit behind `if constexpr
    // (Page)`.
    std::optional<FittedPicture> picture;
    if constexpr (Page) {
        picture.emplace(width, title, subtitle, message(l, "measured.plot.x"), message(l, "measured.plot.y"));
        // The page version hands its legend over as rows. Their colours and opacities repeat those
        // of the shapes drawn below and must be changed along with them.
        picture->row(Swatch::Line, "stroke=\"#1f3f8f\" stroke-width=\"2\"", message(l, "measured.plot.density"));
        picture->row(Swatch::Line, "stroke=\"#1f3f8f\" stroke-width=\"3\"", message(l, "measured.plot.interval"));
        if (split) {
            picture->row(Swatch::Box, "fill=\"#2e8b57\" fill-opacity=\"0.28\"", message(l, "measured.plot.aboveArea"));
            picture->row(Swatch::Box, "fill=\"#c0392b\" fill-opacity=\"0.18\"", message(l, "measured.plot.belowArea"));
        }
        if (breakEvenShown) {
            picture->row(Swatch::Upright, "stroke=\"#e07b00\" stroke-width=\"2\"",
                         message(l, "measured.plot.breakEven", {rate(*m.breakEven)}), "#b35f00");
            if (m.aboveBreakEven)
                picture->row(Swatch::None, "", message(l, "measured.plot.above", {probabilityText(l, *m.aboveBreakEven)}),
                             "#b35f00");
        }
        // The frame goes through place before the first f.px or f.py call, as the shapes below
        // take their pixel positions from it.
        picture->place(f, false, Labels::Numbers, false, Labels::Numbers, l);
        svg = picture->start(l);
    } else {
        svg = header(title, subtitle, l);
        const Ticks yTicks = niceTicks(f.yMin, f.yMax, 6);
        svg += axes(f, niceTicks(f.xMin, f.xMax, 10), yTicks, message(l, "measured.plot.x"), message(l, "measured.plot.y"));
    }

    // The area under the curve, split at the break-even.
    const auto area = [&](double lo, double hi, const char* colour, const char* opacity) {
        // The outline starts on the baseline at lo, climbs to the curve, follows the samples
        // between lo and hi, and drops back to the baseline at hi.
        std::vector<double> ax{lo}, ay{0};
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (xs[i] < lo || xs[i] > hi) continue;
            ax.push_back(xs[i]);
            ay.push_back(ys[i]);
        }
        // The break-even rarely falls on a sample, so the density is worked out at the exact ends;
        // both areas then meet in one upright edge with no gap. These heights need their own cap,
        // because the one applied to ys does not cover them.
        const double loY = std::min(analysis::spinRateDensity(m.posterior, lo), f.yMax);
        const double hiY = std::min(analysis::spinRateDensity(m.posterior, hi), f.yMax);
        // Position 1 is right after the baseline corner. Where lo is itself a sample, the point is
        // simply there twice, which leaves the outline unchanged.
        ax.insert(ax.begin() + 1, lo);
        ay.insert(ay.begin() + 1, loY);
        ax.push_back(hi);
        ay.push_back(hiY);
        ax.push_back(hi);
        ay.push_back(0);
        return "<polygon points=\"" + points(f, ax, ay) + "\" fill=\"" + colour + "\" fill-opacity=\"" + opacity +
               "\" stroke=\"none\"/>\n";
    };
    if (m.breakEven && *m.breakEven > f.xMin && *m.breakEven < f.xMax) {
        svg += area(f.xMin, *m.breakEven, "#c0392b", "0.18");
        svg += area(*m.breakEven, f.xMax, "#2e8b57", "0.28");
    } else {
        // With no break-even inside the frame there are no two sides to tell apart, so a single
        // neutral colour fills the whole area.
        svg += area(f.xMin, f.xMax, "#1f5fbf", "0.16");
    }
    // The 95 % interval as a bar along the bottom.
    const double barY = f.bottom - 10;
    svg += line(f.px(m.low95), barY, f.px(m.high95), barY, "stroke=\"#1f3f8f\" stroke-width=\"3\"");
    // End marks reach 6 px either way from the bar, which itself lies 10 px above the bottom, so
    // they stop 4 px short of the axis.
    for (double end : {m.low95, m.high95}) svg += line(f.px(end), barY - 6, f.px(end), barY + 6, "stroke=\"#1f3f8f\" stroke-width=\"2\"");
    // SVG paints in document order, so the curve comes after the areas to keep its full stroke on
    // top of them.
    svg += "<polyline points=\"" + points(f, xs, ys) + "\" fill=\"none\" stroke=\"#1f3f8f\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    // The dashed median runs from the curve down to the axis, with its upper end capped like the
    // curve so that it cannot leave the frame.
    svg += line(f.px(m.median), f.py(std::min(analysis::spinRateDensity(m.posterior, m.median), f.yMax)), f.px(m.median), f.bottom,
                "stroke=\"#1f3f8f\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");

    if (breakEvenShown) {
        const double x = f.px(*m.breakEven);
        svg += line(x, f.top, x, f.bottom, "stroke=\"#e07b00\" stroke-width=\"2\" stroke-dasharray=\"6 3\"");
    }
    // The page version ends here, since its labels and legend were already given as rows. What
    // follows places them inside the plot for the command line's picture.
    if constexpr (Page) return svg + picture->end();
    // The white stroke is painted beneath the letters and keeps them readable where they cross the
    // curve or an area.
    const std::string halo = " stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
    if (breakEvenShown) {
        const double x = f.px(*m.breakEven);
        // The label goes to the roomier side of the line. In a frame from 80 to 880, a line at 300
        // has text starting at 308, and one at 600 has text ending at 592.
        const bool right = x < (f.left + f.right) / 2;
        const std::string anchor = right ? "start" : "end";
        const double tx = right ? x + 8 : x - 8;
        svg += textElement(tx, f.top + 20, message(l, "measured.plot.breakEven", {rate(*m.breakEven)}),
                           "font-size=\"14\" font-weight=\"bold\" text-anchor=\"" + anchor + "\" fill=\"#b35f00\"" + halo);
        if (m.aboveBreakEven)
            svg += textElement(tx, f.top + 38, message(l, "measured.plot.above", {probabilityText(l, *m.aboveBreakEven)}),
                               "font-size=\"12\" text-anchor=\"" + anchor + "\" fill=\"#b35f00\"" + halo);
    }

    // The legend below the break-even's label, on the side away from the peak.
    const double boxWidth = 290;
    // A median in the left half sends the legend to the right edge, and otherwise it sits at the
    // left. Starting 60 px down clears the two label lines at 20 and 38.
    const double lx = m.median < (f.xMin + f.xMax) / 2 ? f.right - boxWidth - 8 : f.left + 14, ly = f.top + 60;
    // Rows are 18 px apart, so four rows need a height of 76 and two need 40; either way 12 px
    // remain below the last row's centre.
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" + coordinate(boxWidth) +
           "\" height=\"" + (split ? "76" : "40") + "\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f3f8f\" stroke-width=\"2\""), message(l, "measured.plot.density"));
    svg += legendRow(lx, ly + 18, line(lx, ly + 18, lx + 22, ly + 18, "stroke=\"#1f3f8f\" stroke-width=\"3\""),
                     message(l, "measured.plot.interval"));
    if (split) {
        // Centred on the row's y and 22 px wide, to line up with the line samples above it.
        const auto swatch = [&](double y, const char* colour, const char* opacity) {
            return "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(y - 6) + "\" width=\"22\" height=\"12\" fill=\"" +
                   colour + "\" fill-opacity=\"" + opacity + "\"/>\n";
        };
        svg += legendRow(lx, ly + 36, swatch(ly + 36, "#2e8b57", "0.28"), message(l, "measured.plot.aboveArea"));
        svg += legendRow(lx, ly + 54, swatch(ly + 54, "#c0392b", "0.18"), message(l, "measured.plot.belowArea"));
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace

// The width is passed just to fill the parameter; this version does not read it.
std::string measuredPlotSvg(const analysis::MeasuredResult& measured, Language language) {
    return drawMeasured<false>(measured, language, plotWidth);
}
std::string measuredPlotSvg(const analysis::MeasuredResult& measured, Language language, int width) {
    return drawMeasured<true>(measured, language, width);
}

}  // namespace pachisim::render
