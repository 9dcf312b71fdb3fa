// The chart of a comparison: how many runs gave each difference B - A of
// the mean daily net gain, with the mean difference and its interval.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

#include "pachisim/fields.hpp"
#include "pachisim/render/compare.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {

using namespace detail;

namespace {

// Drawn for a page box (Page, `width` px) or as the command line's
// picture; each entry point below uses one of the two, so that a program
// that draws only one of them holds only its code.
template <bool Page>
std::string drawCompare(const analysis::CompareResult& c, Language language, ChangeNames names, [[maybe_unused]] int pictureWidth) {
    // The order of work matters: the differences fix the bins, the bins and the interval fix the
    // frame's limits, and only then are px and py used to turn values into coordinates. Later SVG
    // elements paint over earlier ones, so the drawing order is also the layering.
    const Language l = language;
    const analysis::Difference& d = c.difference;
    std::vector<double> differences;
    for (const analysis::PairRun& p : c.runs)
        if (std::isfinite(p.b.average - p.a.average)) differences.push_back(p.b.average - p.a.average);
    if (differences.empty()) differences.push_back(0);  // nothing to count: an empty chart
    // The list is never empty here, so both iterators can be dereferenced. They point into it, so
    // it must not grow while they are in use.
    const auto [lowest, highest] = std::minmax_element(differences.begin(), differences.end());

    // Bins one tick step wide, on multiples of the step.
    const auto [rangeLow, rangeHigh] = paddedRange(*lowest, *highest, false);
    const Ticks binTicks = niceTicks(rangeLow, rangeHigh, 24);
    // With fewer than two ticks there is no step to take, so the whole padded range becomes the
    // width. It must be above zero, since the lines below divide by it.
    const double width = binTicks.values.size() >= 2 ? binTicks.values[1] - binTicks.values[0] : rangeHigh - rangeLow;
    // Rounds down to a multiple of the width, for negative values too: a lowest of -730 with width
    // 200 gives -800. It also puts 0 on the grid of bin edges, so no bar mixes negative and
    // positive differences.
    const double start = std::floor(*lowest / width) * width;
    // The extra bin holds a highest value lying exactly on an edge: from -800 to 1000 at width 200
    // is 9 steps, so index 9 is needed and there are 10 bins.
    const auto bins = static_cast<std::size_t>(std::floor((*highest - start) / width)) + 1;
    std::vector<std::int64_t> counts(bins, 0);
    // A value on an edge counts in the bin to its right. The min keeps a rounding error at the top
    // from indexing past the last bin.
    for (double v : differences) ++counts[std::min(bins - 1, static_cast<std::size_t>(std::floor((v - start) / width)))];

    // 0 (no difference) is in the picture when it lies near the runs; far
    // from them a note at the edge points to it.
    const double end = start + static_cast<double>(bins) * width;
    // Near means within one full width of the histogram on either side. Bars from 1000 to 2000
    // still show 0, as 1000 - 1000 = 0; bars from 1200 to 2000 do not, as 1200 - 800 = 400.
    const bool zeroShown = 0 >= start - (end - start) && 0 <= end + (end - start);
    Frame f;
    // The interval ends are included so that the band fits even where it reaches beyond the bars.
    // When 0 is not shown, start and end stand in for it and leave the minimum and maximum
    // unchanged.
    std::tie(f.xMin, f.xMax) = paddedRange(std::min({start, d.low, zeroShown ? 0.0 : start}),
                                           std::max({end, d.high, zeroShown ? 0.0 : end}), false);
    f.yMin = 0;
    // Leaves 12 % of headroom above the tallest bar: a count of 50 gives a top of 56.
    f.yMax = static_cast<double>(*std::max_element(counts.begin(), counts.end())) * 1.12;

    const std::string title = message(l, "compare.plot.title", {runCount(l, c.plan.runs)});
    std::string changes;
    for (const analysis::Change& change : c.plan.changes) {
        std::string named = change.name + "=" + change.text;
        // The catalogue label is used only if labels were asked for and the name matches a
        // condition; otherwise the name=value form built above stays.
        if (const auto field = conditionByOption(change.name); names == ChangeNames::Labels && field) {
            const std::string key = "page.fields." + std::string(conditionFields[*field].key) + ".label";
            named = std::string(message(l, key)) + " " + change.text;
        }
        changes += (changes.empty() ? "" : ", ") + named;
    }
    const std::string subtitle =
        message(l, "compare.plot.subtitle", {changes, yenAmount(l, d.mean), yenAmount(l, d.low), yenAmount(l, d.high)});
    // Matters only when 0 is outside the picture: it then lies left of xMin or else to the right,
    // and the note quotes the frame's limit on that side.
    const bool zeroLeft = 0 < f.xMin;
    const std::string zeroNote =
        message(l, zeroLeft ? "compare.plot.zeroLeft" : "compare.plot.zeroRight", {yenAmount(l, zeroLeft ? f.xMin : f.xMax)});
    std::string svg;
    std::optional<FittedPicture> picture;
    // The picture is optional because only the page form creates one. Its legend rows are added
    // before place, which receives the frame, and px and py are first called after that.
    if constexpr (Page) {
        picture.emplace(pictureWidth, title, subtitle, message(l, "compare.plot.x"), message(l, "compare.plot.y"));
        picture->row(Swatch::Box, "fill=\"#1f5fbf\" fill-opacity=\"0.55\"", message(l, "compare.plot.bars"));
        picture->row(Swatch::Line, "stroke=\"#e07b00\" stroke-width=\"2\"", message(l, "compare.plot.mean"));
        if (zeroShown)
            picture->row(Swatch::Line, "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"", message(l, "compare.plot.zero"));
        else
            picture->row(Swatch::None, "", zeroNote, "#000000");
        picture->place(f, false, Labels::Yen, true, Labels::Numbers, l);
        svg = picture->start(l);
    } else {
        svg = header(title, subtitle, l);
        svg += axes(f, niceTicks(f.xMin, f.xMax, 10), niceTicks(f.yMin, f.yMax, 6, true), message(l, "compare.plot.x"),
                    message(l, "compare.plot.y"));
    }

    for (std::size_t b = 0; b < bins; ++b) {
        if (counts[b] == 0) continue;
        // Neighbouring bars are kept apart by taking one pixel off the width, with a minimum of 1
        // so that narrow bins stay visible: edges at 100 and 130 give 29. SVG y grows downwards,
        // so a bar starts at y and its height is bottom - y.
        const double x0 = f.px(start + static_cast<double>(b) * width), x1 = f.px(start + static_cast<double>(b + 1) * width);
        const double y = f.py(static_cast<double>(counts[b]));
        svg += "<rect x=\"" + coordinate(x0) + "\" y=\"" + coordinate(y) + "\" width=\"" +
               coordinate(std::max(x1 - x0 - 1, 1.0)) + "\" height=\"" + coordinate(f.bottom - y) +
               "\" fill=\"#1f5fbf\" fill-opacity=\"0.55\"/>\n";
    }
    // The interval band lies over the bars but is mostly transparent, so they show through. It is
    // at least one pixel wide, which keeps it visible when low and high coincide.
    svg += "<rect x=\"" + coordinate(f.px(d.low)) + "\" y=\"" + coordinate(f.top) + "\" width=\"" +
           coordinate(std::max(f.px(d.high) - f.px(d.low), 1.0)) + "\" height=\"" + coordinate(f.bottom - f.top) +
           "\" fill=\"#e07b00\" fill-opacity=\"0.25\"/>\n";
    if (zeroShown)
        svg += line(f.px(0), f.top, f.px(0), f.bottom, "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\"");
    svg += line(f.px(d.mean), f.top, f.px(d.mean), f.bottom, "stroke=\"#e07b00\" stroke-width=\"2\"");
    // The page form already has its legend from the rows above, so it ends here; the rest places
    // the legend of the command line's picture by hand.
    if constexpr (Page) return svg + picture->end();

    // The legend goes to the side with fewer runs.
    std::size_t leftRuns = 0;
    for (double v : differences)
        if (f.px(v) < (f.left + f.right) / 2) ++leftRuns;
    const double boxWidth = 330;
    // More than half the runs in the left half sends the legend right: 60 of 100 does, an even 50
    // keeps it left.
    const double lx = leftRuns * 2 > differences.size() ? f.right - boxWidth - 8 : f.left + 14, ly = f.top + 16;
    // Rows are 18 apart, so the height is 40 for two and 58 when the zero line adds a third.
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" + coordinate(boxWidth) +
           "\" height=\"" + (zeroShown ? "58" : "40") + "\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly,
                     "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(ly - 6) +
                         "\" width=\"22\" height=\"12\" fill=\"#1f5fbf\" fill-opacity=\"0.55\"/>\n",
                     message(l, "compare.plot.bars"));
    svg += legendRow(lx, ly + 18, line(lx, ly + 18, lx + 22, ly + 18, "stroke=\"#e07b00\" stroke-width=\"2\""),
                     message(l, "compare.plot.mean"));
    if (zeroShown)
        svg += legendRow(lx, ly + 36, line(lx, ly + 36, lx + 22, ly + 36, "stroke=\"#000000\" stroke-width=\"1.2\" stroke-dasharray=\"6 4\""),
                     message(l, "compare.plot.zero"));
    if (!zeroShown) {
        // The note sits at the edge nearest to 0 and is anchored there, so its text runs inwards.
        // On the legend's side it drops to ly + 58, clear of the two-row box that ends at ly + 30;
        // otherwise it goes near the top.
        const bool left = zeroLeft;
        svg += textElement(left ? f.left + 8 : f.right - 8, left == (lx < (f.left + f.right) / 2) ? ly + 58 : f.top + 20,
                           zeroNote, std::string("font-size=\"12\" fill=\"#000000\" text-anchor=\"") + (left ? "start" : "end") + "\"");
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace

// The fixed-size form; plotWidth only fills the parameter, which drawCompare reads for a page box
// alone.
std::string comparePlotSvg(const analysis::CompareResult& compare, Language language, ChangeNames names) {
    return drawCompare<false>(compare, language, names, plotWidth);
}
// Here the width is used: it is handed to FittedPicture as the width of the page box.
std::string comparePlotSvg(const analysis::CompareResult& compare, Language language, ChangeNames names, int width) {
    return drawCompare<true>(compare, language, names, width);
}

}  // namespace pachisim::render
