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

// Small fixed plots compared with their committed pictures; a change in the
// drawing shows up as a diff of these files (tests/render/golden/*.svg;
// PACHISIM_UPDATE_GOLDEN=1 rewrites them).
TEST(RenderPlots, SmallPlotsMatchTheirGoldenFiles) {
    DaysPlot days;
    days.title = "Cumulative net gain over 6 days";
    days.subtitle = "fixed data";
    days.cumulative = {1200, -800, -2500.5, 400, 3100, 2950};
    days.drawdown = analysis::deepestDrawdown(days.cumulative);
    expectGolden("days.svg", renderDaysPlot(days));

    SweepPlot sweep;
    sweep.title = "Mean daily net gain by spin rate";
    sweep.subtitle = "fixed data";
    sweep.axisLabel = "Spin rate (spins per 1000 yen)";
    sweep.values = {16, 17.5, 19, 20.5};
    sweep.means = {-900, -150, 420, 1100};
    sweep.low = {-2500, -1700, -1200, -400};
    sweep.high = {600, 1300, 2100, 2700};
    // The means cross zero between 17.5 and 19: 17.5 + 1.5 * 150/570 = 17.89. The two texts below
    // are typed in, so they must be changed by hand along with the data.
    sweep.breakEven = analysis::findBreakEven(sweep.values, sweep.means, std::vector<double>{200, 210, 220, 230});
    sweep.breakEvenText = "17.89";
    sweep.intervalText = "16.98 to 19.05";
    expectGolden("sweep.svg", renderSweepPlot(sweep));
}

TEST(RenderPlots, FlatDataKeepsItsRanges) {
    DaysPlot days;
    days.cumulative = {0, 0};  // flat: the ranges must not collapse
    EXPECT_EQ(renderDaysPlot(days).find("nan"), std::string::npos);
}

}  // namespace
}  // namespace pachisim::render
