// Text, CSV, JSON and the posterior plot of a measured spin rate.

#include "pachisim/render/measured.hpp"

#include <algorithm>

#include "pachisim/fields.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/text.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// A spin rate for reading: two decimals.
std::string rate(double value) { return formatFixed(value, 2); }

// An optional double as JSON: null when missing.
ordered_json optionalJson(const std::optional<double>& value) {
    // The null is wrapped so that both branches have the type ordered_json. A value of zero stays
    // a number and is not taken for a missing one.
    return value ? jsonNumber(*value) : ordered_json(nullptr);
}

// An optional double as a CSV cell: empty when missing.
std::string optionalCell(const std::optional<double>& value) { return value ? formatNumber(*value) : std::string(); }

// The swept spin rates, "16" and "40".
std::string firstRate(const analysis::SweepResult& s) { return s.vary.grid.front().text; }
// Both functions return the text stored with the grid value, so a rate is shown as "16" and not as
// "16.00". They need a grid with at least one value.
std::string lastRate(const analysis::SweepResult& s) { return s.vary.grid.back().text; }

// Says where the break-even comes from: the given text when there was no sweep, otherwise the
// sweep's finding, followed by a line with its range, runs, days and seeds.
std::string breakEvenText(const analysis::MeasuredResult& m, Language l) {
    if (!m.sweep) return message(l, "measured.breakEven.given", {m.breakEvenText});
    const analysis::SweepResult& s = *m.sweep;
    const std::string sweep = message(l, "measured.sweep", {firstRate(s), lastRate(s), runCount(l, s.runs),
                                                            dayCount(l, s.base.dayCount),
                                                            seedRange(l, s.seed, analysis::lastSeed(s))});
    // Without a crossing the means tell which side the grid lies on. Means of -900, -400 and -10
    // are all losses, so the "below" message is chosen; a single mean of zero or more chooses
    // "above".
    if (!s.breakEven) {
        bool below = true;
        for (const analysis::ValueStatistics& v : s.values) below = below && v.daily.mean < 0;
        return message(l, below ? "measured.breakEven.below" : "measured.breakEven.above", {firstRate(s), lastRate(s)}) +
               '\n' + sweep;
    }
    const analysis::BreakEven& b = *s.breakEven;
    // An interval that reaches the end of the grid may go on beyond it, so that end is worded "or
    // below" or "or above" instead of standing as an exact limit.
    const std::string low = b.lowAtGridEnd ? message(l, "measured.orBelow", {rate(b.low)}) : rate(b.low);
    const std::string high = b.highAtGridEnd ? message(l, "measured.orAbove", {rate(b.high)}) : rate(b.high);
    return message(l, "measured.breakEven.sweep", {rate(b.value), message(l, "compare.range", {low, high})}) + '\n' +
           sweep;
}

// Tells how much more counting would settle the question. Called only when there is a break-even,
// since the goal has no meaning without one.
std::string countingText(const analysis::MeasuredResult& m, Language l) {
    const analysis::MoreCounting& more = m.more;
    const bool above = more.goal == analysis::CountingGoal::Above;
    // No amount means that none up to maxMoreYen was enough, so the message names that limit.
    if (!more.yen) return message(l, "measured.more.beyond", {yenAmount(l, analysis::maxMoreYen)});
    // Zero is a result of its own: nothing more need be counted, and the goal decides which side
    // is reported. Testing it after the missing value keeps the dereference valid.
    if (*more.yen == 0) return std::string(message(l, above ? "measured.more.already.above" : "measured.more.already.below"));
    // spins and settled are read without a test, so they must be set whenever yen is set and not
    // zero.
    return message(l, "measured.more.settle",
                   {yenAmount(l, *more.yen), groupedNumber(*more.spins, 0), shareText(*more.settled)});
}

// The chance of beating the break-even, said with what it takes in.
std::string chanceText(const analysis::MeasuredResult& m, Language l) {
    using Bound = analysis::MeasuredResult::Bound;
    // The caller has to check that aboveBreakEven is set.
    const std::string chance = probabilityText(l, *m.aboveBreakEven);
    // A break-even somewhere below the first swept rate is beaten at least as often as that rate
    // itself, hence "at least"; above the last rate it is the reverse. Both cases read m.sweep, so
    // a bound may be set only when there was a sweep. They come before the error test because a
    // bound says more than an error does.
    if (m.bound == Bound::BelowGrid) return message(l, "measured.above.atLeast", {chance, firstRate(*m.sweep)});
    if (m.bound == Bound::AboveGrid) return message(l, "measured.above.atMost", {chance, lastRate(*m.sweep)});
    if (m.breakEvenError > 0) return message(l, "measured.above.withError", {chance});
    return message(l, "measured.above", {chance});
}

}  // namespace

// Puts the report together from top to bottom: the measurement, the spin rate's posterior, the
// break-even, the chance of beating it, the expected result, further counting, the parameters and
// a note. Parts whose values are missing are left out, except the expected result, which then has
// a message of its own.
std::string measuredText(const analysis::MeasuredResult& m, Language language) {
    const Language l = language;
    std::string out = message(l, "measured.heading", {formatNumber(m.spins), yenAmount(l, m.yen), formatNumber(m.balls),
                                                      rate(m.measuredRate)}) +
                      "\n\n";
    out += std::string(message(l, "measured.posterior.heading")) + '\n';
    const std::vector<std::pair<std::string, std::string>> rows = {
        {std::string(message(l, "measured.median")), rate(m.median)},
        {std::string(message(l, "measured.interval90")), message(l, "compare.range", {rate(m.low90), rate(m.high90)})},
        {std::string(message(l, "measured.interval95")), message(l, "compare.range", {rate(m.low95), rate(m.high95)})},
    };
    std::size_t width = 0;
    // Widths are counted in terminal columns and not in bytes, because a Japanese character takes
    // three bytes in UTF-8 but two columns. The widest label plus two columns sets the width for
    // all the rows.
    for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
    for (const auto& [label, value] : rows) out += labelledRow(label, value, width + 2);

    out += '\n' + breakEvenText(m, l) + '\n';
    // Reported only when a precision was asked for. The text says whether the target was met and
    // after how many runs.
    if (m.sweep && m.sweep->precision.target > 0)
        out += message(l, m.sweep->precision.met ? "measured.precision.met" : "measured.precision.notMet",
                       {formatNumber(m.sweep->precision.target), runCount(l, m.sweep->precision.runs)}) +
               '\n';
    if (m.aboveBreakEven) out += chanceText(m, l) + '\n';
    // The daily and the hourly expectation must be set together, as only the first is tested.
    if (m.expectedDailyNetGain) {
        out += message(l, "measured.expected", {yenAmount(l, *m.expectedDailyNetGain), yenAmount(l, *m.expectedHourly)}) + '\n';
        // The share of the posterior outside the swept rates is mentioned from 0.1 % upwards: 0.02
        // is shown, 0.0004 is not. It needs the sweep for the two rates it names.
        if (m.outsideGrid && *m.outsideGrid >= 0.001)
            out += message(l, "measured.outside", {shareText(*m.outsideGrid), firstRate(*m.sweep), lastRate(*m.sweep)}) + '\n';
    } else {
        out += std::string(message(l, "measured.expected.none")) + '\n';
    }
    if (m.breakEven) out += '\n' + countingText(m, l) + '\n';
    // The parameters are those the sweep was played with, so a given break-even has none to show.
    if (m.sweep) {
        out += '\n' + std::string(message(l, "text.parameters")) + '\n' +
               parametersText(m.parameters, l, static_cast<int>(indexOf(Condition::SpinRate)), "text.measuredValue");
    }
    out += '\n' + std::string(message(l, "measured.note")) + '\n';
    return out;
}

// A header and a single data row of 17 cells. A missing value leaves its cell empty, so the number
// of columns does not change.
std::string measuredCsv(const analysis::MeasuredResult& m) {
    std::string out = "spins,yen,balls,measuredSpinRate,median,low90,high90,low95,high95,breakEven,breakEvenError,"
                      "aboveBreakEven,expectedDailyNetGain,expectedHourlyResult,moreYen,moreSpins,moreSettledShare\n";
    // Each of these nine values brings its own trailing comma, so the next part starts directly
    // with a cell.
    for (double v : {m.spins, m.yen, m.balls, m.measuredRate, m.median, m.low90, m.high90, m.low95, m.high95})
        out += formatNumber(v) + ',';
    // breakEvenError is a plain number with no missing state, so it is written only when the
    // break-even exists. Otherwise its value would look like a real error.
    out += optionalCell(m.breakEven) + ',' + (m.breakEven ? formatNumber(m.breakEvenError) : std::string()) + ',' +
           optionalCell(m.aboveBreakEven) + ',' + optionalCell(m.expectedDailyNetGain) + ',' +
           optionalCell(m.expectedHourly) + ',' + optionalCell(m.more.yen) + ',' + optionalCell(m.more.spins) + ',' +
           optionalCell(m.more.settled) + '\n';
    return out;
}

// Writes the whole result, with null for what is missing, so that the top-level keys are the same
// with and without a sweep.
std::string measuredJson(const analysis::MeasuredResult& m) {
    ordered_json sweep = nullptr;
    if (m.sweep) {
        const analysis::SweepResult& s = *m.sweep;
        // Three lists in grid order: position g in each belongs to the same spin rate.
        ordered_json values = ordered_json::array(), means = ordered_json::array(), errors = ordered_json::array();
        for (std::size_t g = 0; g < s.values.size(); ++g) {
            values.push_back(s.vary.grid[g].value);
            means.push_back(jsonNumber(s.values[g].daily.mean));
            errors.push_back(jsonNumber(s.values[g].daily.standardError));
        }
        // A sweep can end without a break-even, so this null is separate from the null for the
        // sweep as a whole.
        ordered_json breakEven = nullptr;
        if (s.breakEven)
            breakEven = {{"value", s.breakEven->value},     {"low", s.breakEven->low},
                         {"high", s.breakEven->high},       {"lowAtGridEnd", s.breakEven->lowAtGridEnd},
                         {"highAtGridEnd", s.breakEven->highAtGridEnd}, {"crossings", s.breakEven->crossings}};
        // As in sweepJson, "precision" is null unless a target was set.
        sweep = {{"seed", s.seed},
                 {"runs", s.runs},
                 {"precision", s.precision.target > 0 ? ordered_json{{"target", jsonNumber(s.precision.target)},
                                                                     {"runs", s.precision.runs},
                                                                     {"met", s.precision.met}}
                                                      : ordered_json(nullptr)},
                 {"spinRates", values},
                 {"meanDailyNetGain", means},
                 {"standardError", errors},
                 {"breakEven", breakEven}};
    }
    // The spin rate is what was measured, not a condition.
    ordered_json parameters = nullptr;
    // Without a sweep no conditions were used, so the whole object stays null.
    if (m.sweep) {
        parameters = parametersJson(m.parameters);
        parameters[std::string(conditionFields[indexOf(Condition::SpinRate)].key)] = nullptr;
    }
    // A null pointer stands for "no goal". It is tested again where it is written, because a JSON
    // string must not be built from a null char pointer.
    const char* goal = !m.breakEven                                    ? nullptr
                       : m.more.goal == analysis::CountingGoal::Above ? "above"
                                                                       : "below";
    // The casts make nlohmann write 3000 where a double would give 3000.0.
    return documentText(ordered_json{
        {"spins", static_cast<std::int64_t>(m.spins)},  // whole numbers, checked by the plan
        {"yen", static_cast<std::int64_t>(m.yen)},
        {"balls", static_cast<std::int64_t>(m.balls)},
        {"spinRate",
         {{"measured", m.measuredRate},
          {"median", m.median},
          {"low90", m.low90},
          {"high90", m.high90},
          {"low95", m.low95},
          {"high95", m.high95}}},
        {"breakEven", optionalJson(m.breakEven)},
        {"breakEvenError", m.breakEven ? jsonNumber(m.breakEvenError) : ordered_json(nullptr)},
        {"breakEvenBound", m.bound == analysis::MeasuredResult::Bound::BelowGrid   ? ordered_json("belowSweep")
                           : m.bound == analysis::MeasuredResult::Bound::AboveGrid ? ordered_json("aboveSweep")
                                                                                   : ordered_json(nullptr)},
        {"aboveBreakEven", optionalJson(m.aboveBreakEven)},
        {"posterior", {{"a", m.posterior.a}, {"b", m.posterior.b}}},
        {"breakEvenSource", m.sweep ? "sweep" : "given"},
        {"expectedDailyNetGain", optionalJson(m.expectedDailyNetGain)},
        {"expectedHourlyResult", optionalJson(m.expectedHourly)},
        {"outsideSweepShare", optionalJson(m.outsideGrid)},
        {"moreCounting",
         {{"goal", goal ? ordered_json(goal) : ordered_json(nullptr)},
          {"yen", optionalJson(m.more.yen)},
          {"spins", optionalJson(m.more.spins)},
          {"settledShare", optionalJson(m.more.settled)}}},
        {"parameters", parameters},
        {"sweep", sweep},
    });
}

// Draws the posterior density of the spin rate as an SVG. SVG paints later elements over earlier
// ones, so the order is axes, filled areas, interval bar, curve, break-even line and, last, the
// legend.
std::string measuredPlotSvg(const analysis::MeasuredResult& m, Language language) {
    const Language l = language;
    // From the 0.05th to the 99.95th percentile, and the break-even.
    double from = analysis::spinRateQuantile(m.posterior, 0.0005);
    double to = analysis::spinRateQuantile(m.posterior, 0.9995);
    if (m.breakEven) {
        // Widens the range so that a break-even far out in a tail still has its line in the
        // picture.
        from = std::min(from, *m.breakEven);
        to = std::max(to, *m.breakEven);
    }
    Frame f;
    std::tie(f.xMin, f.xMax) = paddedRange(from, to, false);
    // The padding can push the range past the possible rates, so it is cut back to between zero
    // and ratePerBallShare.
    f.xMin = std::max(f.xMin, 0.0);
    f.xMax = std::min(f.xMax, analysis::ratePerBallShare);
    // 240 steps make 241 points, both ends included. Over a frame from 16 to 20 they lie 4 / 240,
    // about 0.017, apart.
    constexpr int kSamples = 240;
    std::vector<double> xs, ys;
    double peak = 0;
    for (int i = 0; i <= kSamples; ++i) {
        const double x = f.xMin + (f.xMax - f.xMin) * i / kSamples;
        xs.push_back(x);
        ys.push_back(analysis::spinRateDensity(m.posterior, x));
        peak = std::max(peak, ys.back());
    }
    // A density that goes to infinity at an end (no spins, or every ball a spin) is cut at the frame.
    f.yMin = 0;
    // Leaves 15 % of room above the curve: a peak of 0.4 gives a top of 0.46. If no sample is
    // above zero the top is 1, since a frame of height zero could not be scaled.
    f.yMax = peak > 0 ? peak * 1.15 : 1;
    for (double& y : ys) y = std::min(y, f.yMax);

    const std::string title = message(l, "measured.plot.title", {formatNumber(m.spins), yenAmount(l, m.yen)});
    const std::string subtitle =
        message(l, "measured.plot.subtitle", {rate(m.median), rate(m.low95), rate(m.high95)});
    std::string svg = header(title, subtitle, l);
    const Ticks yTicks = niceTicks(f.yMin, f.yMax, 6);
    svg += axes(f, niceTicks(f.xMin, f.xMax, 10), yTicks, message(l, "measured.plot.x"), message(l, "measured.plot.y"));

    // The area under the curve, split at the break-even.
    const auto area = [&](double lo, double hi, const char* colour, const char* opacity) {
        // The outline starts on the axis at lo, follows the curve and returns to the axis at hi.
        std::vector<double> ax{lo}, ay{0};
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // Samples outside the asked range belong to the other area.
            if (xs[i] < lo || xs[i] > hi) continue;
            ax.push_back(xs[i]);
            ay.push_back(ys[i]);
        }
        // The edges get their own density values because a break-even rarely falls on a sample.
        // With samples at 17.40 and 17.45 and an edge at 17.42, both areas end at the curve's
        // height at 17.42 and meet without a gap.
        const double loY = std::min(analysis::spinRateDensity(m.posterior, lo), f.yMax);
        const double hiY = std::min(analysis::spinRateDensity(m.posterior, hi), f.yMax);
        // Position 1 lies between the corner on the axis and the first sample. The finished lists
        // read lo, lo, samples, hi, hi against 0, loY, densities, hiY, 0. A sample exactly on an
        // edge only repeats a point and leaves the shape as it is.
        ax.insert(ax.begin() + 1, lo);
        ay.insert(ay.begin() + 1, loY);
        ax.push_back(hi);
        ay.push_back(hiY);
        ax.push_back(hi);
        ay.push_back(0);
        return "<polygon points=\"" + points(f, ax, ay) + "\" fill=\"" + colour + "\" fill-opacity=\"" + opacity +
               "\" stroke=\"none\"/>\n";
    };
    // The test is strict: a break-even on the frame's edge would leave one of the two areas
    // without width. Then, or without a break-even, one neutral area covers the whole frame.
    if (m.breakEven && *m.breakEven > f.xMin && *m.breakEven < f.xMax) {
        svg += area(f.xMin, *m.breakEven, "#c0392b", "0.18");
        svg += area(*m.breakEven, f.xMax, "#2e8b57", "0.28");
    } else {
        svg += area(f.xMin, f.xMax, "#1f5fbf", "0.16");
    }
    // The 95 % interval as a bar along the bottom.
    const double barY = f.bottom - 10;
    svg += line(f.px(m.low95), barY, f.px(m.high95), barY, "stroke=\"#1f3f8f\" stroke-width=\"3\"");
    // A short upright stroke, 12 units high, marks each end of the interval.
    for (double end : {m.low95, m.high95}) svg += line(f.px(end), barY - 6, f.px(end), barY + 6, "stroke=\"#1f3f8f\" stroke-width=\"2\"");
    svg += "<polyline points=\"" + points(f, xs, ys) + "\" fill=\"none\" stroke=\"#1f3f8f\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    // The dashed median line runs from the curve to the axis. Its top is capped like the samples,
    // so that it ends on the drawn curve.
    svg += line(f.px(m.median), f.py(std::min(analysis::spinRateDensity(m.posterior, m.median), f.yMax)), f.px(m.median), f.bottom,
                "stroke=\"#1f3f8f\" stroke-width=\"1\" stroke-dasharray=\"3 3\"");

    // paint-order draws the white outline before the letters, which keeps labels readable where
    // they cross the curve or an area.
    const std::string halo = " stroke=\"#ffffff\" stroke-width=\"4\" paint-order=\"stroke\"";
    // Here the edges count as inside: a break-even on the frame's border still gets its line and
    // label, though the area is not split.
    if (m.breakEven && *m.breakEven >= f.xMin && *m.breakEven <= f.xMax) {
        const double x = f.px(*m.breakEven);
        svg += line(x, f.top, x, f.bottom, "stroke=\"#e07b00\" stroke-width=\"2\" stroke-dasharray=\"6 3\"");
        // The label goes to the side with more room. In a frame from 80 to 900 the middle is 490,
        // so a line at 200 has its text starting at 208, while one at 700 has it ending at 692.
        const bool right = x < (f.left + f.right) / 2;
        const std::string anchor = right ? "start" : "end";
        const double tx = right ? x + 8 : x - 8;
        svg += textElement(tx, f.top + 20, message(l, "measured.plot.breakEven", {rate(*m.breakEven)}),
                           "font-size=\"14\" font-weight=\"bold\" text-anchor=\"" + anchor + "\" fill=\"#b35f00\"" + halo);
        // The chance stands 18 units below the break-even, with the same anchor, so that the two
        // read as one label.
        if (m.aboveBreakEven)
            svg += textElement(tx, f.top + 38, message(l, "measured.plot.above", {probabilityText(l, *m.aboveBreakEven)}),
                               "font-size=\"12\" text-anchor=\"" + anchor + "\" fill=\"#b35f00\"" + halo);
    }

    // The legend below the break-even's label, on the side away from the peak.
    const bool split = m.breakEven && *m.breakEven > f.xMin && *m.breakEven < f.xMax;
    const double boxWidth = 290;
    // A median in the left half puts the box on the right, and the other way round. Starting 60
    // units below the top keeps it clear of the label lines at 20 and 38.
    const double lx = m.median < (f.xMin + f.xMax) / 2 ? f.right - boxWidth - 8 : f.left + 14, ly = f.top + 60;
    // The rows are 18 units apart. With four rows the last lies at ly + 54 and the box, from ly -
    // 10 with height 76, ends at ly + 66; with two rows it ends at ly + 30. Either way 12 units
    // remain below the last row. A further row needs a greater height.
    svg += "<rect x=\"" + coordinate(lx - 6) + "\" y=\"" + coordinate(ly - 10) + "\" width=\"" + coordinate(boxWidth) +
           "\" height=\"" + (split ? "76" : "40") + "\" fill=\"#ffffff\" fill-opacity=\"0.9\" stroke=\"#cccccc\"/>\n";
    svg += legendRow(lx, ly, line(lx, ly, lx + 22, ly, "stroke=\"#1f3f8f\" stroke-width=\"2\""), message(l, "measured.plot.density"));
    svg += legendRow(lx, ly + 18, line(lx, ly + 18, lx + 22, ly + 18, "stroke=\"#1f3f8f\" stroke-width=\"3\""),
                     message(l, "measured.plot.interval"));
    if (split) {
        // A filled sample centred on y. Its colour and opacity are passed in and must repeat those
        // given to the two areas.
        const auto swatch = [&](double y, const char* colour, const char* opacity) {
            return "<rect x=\"" + coordinate(lx) + "\" y=\"" + coordinate(y - 6) + "\" width=\"22\" height=\"12\" fill=\"" +
                   colour + "\" fill-opacity=\"" + opacity + "\"/>\n";
        };
        svg += legendRow(lx, ly + 36, swatch(ly + 36, "#2e8b57", "0.28"), message(l, "measured.plot.aboveArea"));
        svg += legendRow(lx, ly + 54, swatch(ly + 54, "#c0392b", "0.18"), message(l, "measured.plot.belowArea"));
    }
    // Closes the element that header opened, so nothing may be added after it.
    svg += "</svg>\n";
    return svg;
}

}  // namespace pachisim::render
