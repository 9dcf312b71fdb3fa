// The two plots of the analysis commands as standalone SVG text: the
// balance graph of `days` (cumulative net gain over the days, with the
// deepest drawdown) and the sweep chart (mean daily net gain against the
// varied value, the 5th-95th percentile band and the break-even value).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pachisim/analysis/days.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render {

// The width a plot is drawn for, in CSS px. The command line's plots are
// the picture of plotWidth (960 × 560). A page passes the width of the box
// it shows the plot in (held to narrowestPlot..plotWidth) and gets a
// picture of that width whose texts are at least 11 px: fewer ticks,
// amounts shortened, the titles wrapped and the legend below the frame.
// Each plot has an entry point for each, so that the page's module holds
// only the page's drawing.
inline constexpr int plotWidth = 960;
inline constexpr int narrowestPlot = 240;

// `width` held to the widths a plot is drawn for.
inline int plotWidthFor(int width) { return width < narrowestPlot ? narrowestPlot : width > plotWidth ? plotWidth : width; }

struct DaysPlot {
    Language language = Language::English;  // of the axes, legends and labels, and the fonts
    std::string title;
    std::string subtitle;
    std::vector<double> cumulative;  // total net gain after each day, in yen
    analysis::Drawdown drawdown;
};

struct SweepPlot {
    Language language = Language::English;  // of the axes, legends and labels, and the fonts
    std::string title;
    std::string subtitle;
    std::string axisLabel;          // the varied parameter and its unit
    std::vector<double> values;     // grid values, ascending
    std::vector<double> means;      // mean daily net gain at each value, in yen
    std::vector<double> low, high;  // the band: 5th and 95th percentiles
    std::int64_t bandRunsNeeded = 0;  // not 0: too few runs for the band, which is not drawn
    std::optional<analysis::BreakEven> breakEven;
    std::string breakEvenText;      // the break-even value as the label shows it
    std::string intervalText;       // its interval as the label shows it
};

// The command line's picture, or (with a width) a page's.
std::string renderDaysPlot(const DaysPlot& plot);
std::string renderDaysPlot(const DaysPlot& plot, int width);
std::string renderSweepPlot(const SweepPlot& plot);
std::string renderSweepPlot(const SweepPlot& plot, int width);

// The balance graph of a days analysis and the chart of a sweep, with
// their titles, in `language`: the command line's picture, or (with a
// width) a page's.
std::string daysPlotSvg(const analysis::DaysReport& report, Language language);
std::string daysPlotSvg(const analysis::DaysReport& report, Language language, int width);
std::string sweepPlotSvg(const analysis::SweepResult& sweep, Language language);
std::string sweepPlotSvg(const analysis::SweepResult& sweep, Language language, int width);

// Axis ticks: the multiples of a step of 1, 2 or 5 times a power of ten
// that lie in [lo, hi], about `target` of them (steps of at least 1 when
// `wholeNumbers`); decimals for their labels. Each tick is the double
// nearest to its decimal value (k times the step, computed in integers).
struct Ticks {
    std::vector<double> values;
    int decimals = 0;
};
Ticks niceTicks(double lo, double hi, int target, bool wholeNumbers = false);


}  // namespace pachisim::render
