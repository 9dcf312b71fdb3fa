// The SVG plots: axis ticks, number texts, escaping, the shapes of both
// plots and small golden pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pachisim/render/format.hpp"
#include "pachisim/render/svg.hpp"
#include "support/files.hpp"

namespace pachisim::render {
namespace {

// Checks the plots at three levels: the axis ticks as exact numbers, the SVG text by the pieces it
// must or must not contain, and whole pictures against golden files. The plot structures are
// filled by hand with a few points, while the drawdown and one break-even come from the analysis
// code, so a change there can alter a picture too. With the update variable set, the golden
// comparison writes its file instead and cannot fail.
void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(PACHISIM_RENDER_GOLDEN_DIR) / name;
    if (std::getenv("PACHISIM_UPDATE_GOLDEN") != nullptr) {
        // Binary mode keeps the line ends as they are, so a file rewritten on Windows gets the
        // same bytes as elsewhere.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, testsupport::contentsOf(path)) << "differs from " << path;
}

TEST(NiceTicks, StepsOfOneTwoOrFive) {
    // target is a rough count, not a limit: 36000/8 = 4500 leads to steps of 5000, and 3.5/10 =
    // 0.35 to steps of 0.5. Ticks stay inside the range, so -15500 starts at -15000.
    struct Case { double lo, hi; int target; bool whole; std::vector<double> values; int decimals; };
    const Case cases[] = {
        {0, 1000, 10, false, {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}, 0},
        {-15500, 20500, 8, false, {-15000, -10000, -5000, 0, 5000, 10000, 15000, 20000}, 0},
        {15.7, 17.3, 8, false, {15.8, 16, 16.2, 16.4, 16.6, 16.8, 17, 17.2}, 1},
        {0, 1, 10, true, {0, 1}, 0},  // days: never a fraction of a day
        {0, 3.5, 10, false, {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lo);
        const Ticks t = niceTicks(c.lo, c.hi, c.target, c.whole);
        // The sizes must agree before the loop below uses one index for both lists. The values are
        // then compared exactly, so a tick of 16.2 must be that very double, with no error from
        // repeated adding.
        ASSERT_EQ(t.values.size(), c.values.size());
        for (std::size_t i = 0; i < t.values.size(); ++i) EXPECT_EQ(t.values[i], c.values[i]);
        EXPECT_EQ(t.decimals, c.decimals);
    }
}

TEST(RenderPlots, TextIsEscapedAndTheShapesAreThere) {
    DaysPlot days;
    days.title = "A & B <test>";
    // The deepest fall is from 200 on day 3 to -300 on day 4, which gives the 500 yen expected
    // below.
    days.cumulative = {100, -50, 200, -300, 50};
    days.drawdown = analysis::deepestDrawdown(days.cumulative);
    const std::string d = renderDaysPlot(days);
    EXPECT_NE(d.find("A &amp; B &lt;test&gt;"), std::string::npos);
    EXPECT_EQ(d.find("<test>"), std::string::npos);
    for (const char* piece : {"Day", "Cumulative net gain (yen)", "0 yen", "deepest drawdown 500 yen (day 3 to day 4)"})
        EXPECT_NE(d.find(piece), std::string::npos) << piece;

    SweepPlot sweep;
    sweep.axisLabel = "Spin rate (spins per 1000 yen)";
    sweep.values = {16, 18, 20};
    sweep.means = {-100, 50, 200};
    sweep.low = {-300, -100, 50};
    sweep.high = {100, 200, 350};
    sweep.breakEven = analysis::BreakEven{17.33, 17, 17.6, false, false, 1};
    sweep.breakEvenText = "17.33";
    sweep.intervalText = "17.00 to 17.60";
    const std::string s = renderSweepPlot(sweep);
    for (const char* piece : {"<polygon", "Daily net gain (yen)", "break-even 17.33", "17.00 to 17.60", "0 yen"})
        EXPECT_NE(s.find(piece), std::string::npos) << piece;
}

// The sweep's band of percentiles is drawn only with runs enough for them;
// else the legend says how many it needs, in both languages, on the command
// line's picture and the page's.
TEST(Svg, SweepBandOnlyWithRunsEnough) {
    SweepPlot sweep;
    sweep.values = {16, 18, 20};
    sweep.means = {-100, 50, 200};
    sweep.low = {-300, -100, 50};
    sweep.high = {100, 200, 350};
    for (const std::int64_t needed : {0, 59}) {
        for (const Language language : {Language::English, Language::Japanese}) {
            sweep.bandRunsNeeded = needed;
            sweep.language = language;
            for (const std::string& svg : {renderSweepPlot(sweep), renderSweepPlot(sweep, 334)}) {
                SCOPED_TRACE(svg);
                EXPECT_EQ(svg.find("<polygon") != std::string::npos, needed == 0);
                const std::string withheld = language == Language::English
                                                 ? "5th to 95th percentile not drawn: too few runs (59 needed)"
                                                 : "5～95パーセンタイルは試行が足りず描いていません（59回必要）";
                EXPECT_EQ(svg.find(withheld) != std::string::npos, needed != 0);
            }
        }
    }
}

// The small fixed data of the golden plots.
DaysPlot smallDaysPlot() {
    DaysPlot days;
    days.title = "Cumulative net gain over 6 days";
    days.subtitle = "fixed data";
    days.cumulative = {1200, -800, -2500.5, 400, 3100, 2950};
    days.drawdown = analysis::deepestDrawdown(days.cumulative);
    return days;
}

SweepPlot smallSweepPlot() {
    SweepPlot sweep;
    sweep.title = "Mean daily net gain by spin rate";
    sweep.subtitle = "fixed data";
    sweep.axisLabel = "Spin rate (spins per 1000 yen)";
    sweep.values = {16, 17.5, 19, 20.5};
    sweep.means = {-900, -150, 420, 1100};
    sweep.low = {-2500, -1700, -1200, -400};
    sweep.high = {600, 1300, 2100, 2700};
    sweep.breakEven = analysis::findBreakEven(sweep.values, sweep.means, std::vector<double>{200, 210, 220, 230});
    sweep.breakEvenText = "17.89";
    sweep.intervalText = "16.98 to 19.05";
    return sweep;
}

// Small fixed plots compared with their committed pictures; a change in the
// drawing shows up as a diff of these files (tests/render/golden/*.svg;
// PACHISIM_UPDATE_GOLDEN=1 rewrites them).
TEST(RenderPlots, SmallPlotsMatchTheirGoldenFiles) {
    expectGolden("days.svg", renderDaysPlot(smallDaysPlot()));
    expectGolden("sweep.svg", renderSweepPlot(smallSweepPlot()));
}

// Two plots drawn for the width of a page box, or with 0 as the command line's pictures.
std::vector<std::string> pagePlots(int width, Language language) {
    DaysPlot days;
    days.language = language;
    days.title = "Cumulative net gain over 1000 days (seed 7), a title long enough to wrap on a phone";
    days.subtitle = "3 yen/ball, 20 spins/1000 yen, 71 balls/round, support 0, 8 h/day, 2500 saved balls, carry-over 1";
    for (int k = 0; k < 1000; ++k) days.cumulative.push_back(-215.5 * k + (k % 37) * 900.0);
    days.drawdown = analysis::deepestDrawdown(days.cumulative);

    SweepPlot sweep;
    sweep.language = language;
    sweep.title = "回転率ごとの平均日収支（各値で1000日の試行を200回）";
    sweep.axisLabel = "Spin rate (spins per 1000 yen)";
    sweep.values = {16, 17.5, 19, 20.5};
    sweep.means = {-9000, -1500, 4200, 11000};
    sweep.low = {-250000, -17000, -12000, -4000};
    sweep.high = {6000, 13000, 21000, 270000};
    sweep.breakEven = analysis::findBreakEven(sweep.values, sweep.means, std::vector<double>{200, 210, 220, 230});
    sweep.breakEvenText = "17.89";
    sweep.intervalText = "16.98 to 19.05";
    if (width == 0) return {renderDaysPlot(days), renderSweepPlot(sweep)};  // the command line's
    return {renderDaysPlot(days, width), renderSweepPlot(sweep, width)};
}

// The numbers of attribute `name` in `svg`, in order.
std::vector<double> attributeValues(const std::string& svg, const std::string& name) {
    std::vector<double> values;
    const std::string key = " " + name + "=\"";
    for (std::size_t at = svg.find(key); at != std::string::npos; at = svg.find(key, at + 1))
        values.push_back(std::stod(svg.substr(at + key.size())));
    return values;
}

// Drawn for a page box: as wide as the box, every text at least 11 px and
// every coordinate inside the picture; a page at least as wide as the
// command line's picture gets a picture of that width, not the command line's.
TEST(RenderPlots, PagePlotsAreDrawnForTheirWidth) {
    for (const Language language : {Language::English, Language::Japanese}) {
        for (const int width : {100, 240, 334, 364, 616, 959, 960, 2000}) {
            SCOPED_TRACE(width);
            const double drawn = plotWidthFor(width);
            for (const std::string& svg : pagePlots(width, language)) {
                EXPECT_EQ(attributeValues(svg, "width").front(), drawn);
                const double height = attributeValues(svg, "height").front();
                EXPECT_NE(svg.find("viewBox=\"0 0 " + formatFixed(drawn, 2) + " " + formatFixed(height, 2) + "\""),
                          std::string::npos);
                for (const double size : attributeValues(svg, "font-size")) EXPECT_GE(size, 11);
                for (const char* x : {"x", "x1", "x2", "cx"})
                    for (const double v : attributeValues(svg, x)) EXPECT_TRUE(v >= 0 && v <= drawn) << x << " " << v;
                for (const char* y : {"y", "y1", "y2", "cy"})
                    for (const double v : attributeValues(svg, y)) EXPECT_TRUE(v >= 0 && v <= height) << y << " " << v;
                EXPECT_NE(svg.find("<desc>"), std::string::npos);
                EXPECT_EQ(svg.find("nan"), std::string::npos);
            }
        }
        EXPECT_EQ(pagePlots(2000, language), pagePlots(plotWidth, language));
        EXPECT_NE(pagePlots(0, language).front().find("width=\"960\" height=\"560\""), std::string::npos);
    }
}

// Narrow pictures write large amounts short, and wrap long texts at spaces
// or between Japanese characters, never inside a word.
TEST(RenderPlots, PagePlotsShortenAmountsAndWrapTexts) {
    const std::vector<std::string> en = pagePlots(334, Language::English);
    EXPECT_NE(en[1].find(">-200k</text>"), std::string::npos);
    for (const char* line : {">Cumulative net gain over 1000</text>", ">days (seed 7), a title long</text>",
                             ">enough to wrap on a phone</text>"})
        EXPECT_NE(en[0].find(line), std::string::npos) << line;
    EXPECT_NE(en[1].find(">回転率ごとの平均日収支（各値で1000日の試</text>"), std::string::npos);
    EXPECT_NE(en[1].find(">行を200回）</text>"), std::string::npos);
    // From a million up, millions in English: a balance rising to 10,000,000 yen.
    DaysPlot rich;
    for (int k = 1; k <= 100; ++k) rich.cumulative.push_back(100000.0 * k);
    const std::string millions = renderDaysPlot(rich, 334);
    EXPECT_NE(millions.find(">10M</text>"), std::string::npos);
    EXPECT_EQ(millions.find("000k"), std::string::npos);
    const std::vector<std::string> ja = pagePlots(334, Language::Japanese);
    EXPECT_NE(ja[1].find(">-20万</text>"), std::string::npos);
    EXPECT_NE(ja[1].find(">0</text>"), std::string::npos);
}

// The same small plots drawn for a phone's chart box (334 px), in both
// languages' fonts: a change of the page's layout shows up as a diff.
TEST(RenderPlots, SmallPagePlotsMatchTheirGoldenFiles) {
    DaysPlot days = smallDaysPlot();
    days.language = Language::Japanese;
    days.title = "6日間の累計収支（シード 1）";
    days.subtitle = "固定のデータ";
    expectGolden("days_page_ja.svg", renderDaysPlot(days, 334));
    expectGolden("sweep_page.svg", renderSweepPlot(smallSweepPlot(), 334));
}

TEST(RenderPlots, FlatDataKeepsItsRanges) {
    DaysPlot days;
    days.cumulative = {0, 0};  // flat: the ranges must not collapse
    EXPECT_EQ(renderDaysPlot(days).find("nan"), std::string::npos);
}

}  // namespace
}  // namespace pachisim::render
