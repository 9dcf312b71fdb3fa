// `pachisim days` as a user meets it: the rows add up to the run's figures,
// the summary follows from the rows, CSV, JSON, text, errors and plots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "support/files.hpp"

namespace pachisim::cli {
namespace {

using analysis::deepestDrawdown;
using analysis::Drawdown;
using analysis::percentile;
using analysis::cumulativeSums;

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;
using testing::ScratchDirectory;
using testing::with;

// Small runs of different kinds: carry-over on and off, losses from support, whole and fractional budgets.
const std::vector<std::vector<std::string>> kConditions = {
    {"--days=12", "--play-hours=2"},
    {"--days=9", "--play-hours=1.5", "--carry-over=0", "--saved-balls=0"},
    {"--days=10", "--exchange-rate=4.0", "--balls-per-round=0", "--support-delta=-10", "--play-hours=2",
     "--saved-balls=0", "--carry-over=0"},
    {"--days=1", "--play-hours=0.004", "--saved-balls=0", "--carry-over=0"},
    {"--days=7", "--play-hours=0.3", "--spin-rate=18.3"},
};

// The day rows add up to the figures that `run` shows for the same seed.
TEST(DaysCommand, DaySumsEqualTheRunsFigures) {
    for (const auto& conditions : kConditions) {
        // The trace prints the argument list, since all the condition sets share the same
        // assertions.
        SCOPED_TRACE(::testing::PrintToString(conditions));
        // Both commands get the same seed and conditions, so they must simulate the same days.
        const auto days = jsonOf(with({"days", "--seed=5489", "--format=json"}, conditions));
        const auto run = jsonOf(with({"run", "--seed=5489", "--format=json"}, conditions));
        const auto& figures = run["results"];
        // The whole object is compared, so a figure added to run's results has to appear in the
        // summary of days as well.
        EXPECT_EQ(days["summary"]["results"], figures);

        const int dayCount = days["parameters"]["dayCount"];
        // This also covers an empty list, for which the loop below would check nothing.
        ASSERT_EQ(days["days"].size(), static_cast<std::size_t>(dayCount));
        // The maxima start at 0, not at the first row. When every day loses, the expected best win
        // is therefore 0 and not the smallest loss.
        double sumNetGain = 0, sumInvestment = 0, bestWin = 0, maxInvestment = 0, longestChain = 0;
        int day = 0;
        for (const auto& row : days["days"]) {
            // Days are numbered from 1 without gaps: the counter is raised before it is compared.
            EXPECT_EQ(row["day"], ++day);
            sumNetGain += row["dayNetGain"].get<double>();
            sumInvestment += row["dayInvestment"].get<double>();
            bestWin = std::max(bestWin, row["dayNetGain"].get<double>());
            maxInvestment = std::max(maxInvestment, row["dayInvestment"].get<double>());
            longestChain = std::max(longestChain, row["longestChain"].get<double>());
            // Floating-point sums depend on the order of the additions. Exact equality holds only
            // while the program also adds the days from first to last.
            EXPECT_EQ(row["cumulativeNetGain"].get<double>(), sumNetGain);
        }
        // The figures of run are cut toward zero, not rounded or floored: an average of -1234.7 is
        // shown as -1234. The casts here do the same.
        EXPECT_EQ(static_cast<int>(sumNetGain / dayCount), figures["averageNetGain"]);
        EXPECT_EQ(static_cast<int>(sumInvestment / dayCount), figures["averageInvestment"]);
        EXPECT_EQ(static_cast<int>(bestWin), figures["bestWin"]);
        EXPECT_EQ(static_cast<int>(maxInvestment), figures["maxInvestment"]);
        EXPECT_EQ(static_cast<int>(longestChain), figures["longestChain"]);
        // The summary keeps the mean unrounded, unlike averageNetGain above, so it is compared as
        // a double.
        EXPECT_EQ(days["summary"]["meanDailyNetGain"].get<double>(), sumNetGain / dayCount);
        // The division goes by days first and then by hours. Dividing once by their product could
        // differ in the last bit and fail the exact comparison.
        EXPECT_EQ(days["summary"]["expectedHourlyResult"].get<double>(),
                  sumNetGain / dayCount / days["parameters"]["playHours"].get<double>());
    }
}

// The summary is what the statistics make of the day rows.
TEST(DaysCommand, SummaryFollowsFromTheRows) {
    // The 40 days are repeated as the divisor of the winning share below; change both together.
    const auto days = jsonOf({"days", "--seed=99", "--format=json", "--days=40", "--play-hours=1"});
    std::vector<double> gains, cumulative;
    for (const auto& row : days["days"]) {
        gains.push_back(row["dayNetGain"]);
        cumulative.push_back(row["cumulativeNetGain"]);
    }
    const auto& s = days["summary"];
    // Among equal minima min_element gives the first, so a tie for the worst day goes to the
    // earliest one.
    const auto worst = std::min_element(gains.begin(), gains.end());
    // The distance from the start counts from 0 and days count from 1: a worst day at index 4 is
    // day 5.
    EXPECT_EQ(s["worstDay"]["day"], worst - gains.begin() + 1);
    EXPECT_EQ(s["worstDay"]["dayNetGain"], *worst);
    // A day that ends at exactly 0 is not a winning day.
    const auto winning = std::count_if(gains.begin(), gains.end(), [](double g) { return g > 0; });
    EXPECT_EQ(s["winningDays"], winning);
    EXPECT_EQ(s["winningDayShare"], static_cast<double>(winning) / 40);
    // A copy is sorted because the percentiles are taken from ordered values, while gains stays in
    // day order.
    std::vector<double> sorted = gains;
    std::sort(sorted.begin(), sorted.end());
    for (int p : {5, 25, 50, 75, 95}) {
        // The keys carry no leading zero: "p5", "p25" and so on.
        std::string key = "p";
        key += std::to_string(p);
        EXPECT_EQ(s["dailyNetGainPercentiles"][key], percentile(sorted, p)) << key;
    }
    const Drawdown d = deepestDrawdown(cumulative);
    // Makes sure that this seed has a drawdown at all; otherwise the comparisons below would say
    // little.
    EXPECT_GT(d.amount, 0);
    EXPECT_EQ(s["deepestDrawdown"]["amount"], d.amount);
    EXPECT_EQ(s["deepestDrawdown"]["peakDay"], d.peakDay);
    EXPECT_EQ(s["deepestDrawdown"]["troughDay"], d.troughDay);
}

TEST(DaysCommand, CsvIsAHeaderAndOneExactRowPerDay) {
    // The hours and the spin rate are fractional, so the rows are not made from whole-number
    // conditions alone.
    const std::vector<std::string> args{"days", "--seed=7", "--days=6", "--play-hours=0.7", "--spin-rate=18.3"};
    const Outcome csv = runArgs(with(args, {"--format=csv"}));
    ASSERT_EQ(csv.code, 0);
    // Nothing is reported on stderr because the seed was given; the next test covers the other
    // case.
    EXPECT_EQ(csv.err, "");
    const auto json = jsonOf(with(args, {"--format=json"}));
    std::istringstream lines(csv.out);
    std::string line;
    std::getline(lines, line);
    // The header is compared as a whole, so renaming, adding or moving a column fails here.
    EXPECT_EQ(line, "day,spins,firstHits,longestChain,ballBalance,lowestBalance,dayInvestment,dayNetGain,"
                    "cumulativeNetGain");
    // The cells of a row are read one after another, so these keys must stand in the order of the
    // header.
    const char* keys[] = {"day", "spins", "firstHits", "longestChain", "ballBalance", "lowestBalance",
                          "dayInvestment", "dayNetGain", "cumulativeNetGain"};
    std::size_t rows = 0;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string cell;
        for (const char* key : keys) {
            ASSERT_TRUE(std::getline(cells, cell, ','));
            // Both texts must give the same double when read back, so the CSV may not shorten a
            // number to fewer digits than it needs.
            EXPECT_EQ(std::stod(cell), json["days"][rows][key].get<double>()) << key;
        }
        ++rows;
    }
    EXPECT_EQ(rows, 6u);
    // Counts are whole numbers in JSON ("3156", not "3156.0"); amounts stay numbers of their own kind.
    for (const auto& day : json["days"])
        for (const char* key : {"day", "spins", "firstHits", "longestChain"})
            EXPECT_TRUE(day[key].is_number_integer()) << key;
}

TEST(DaysCommand, CsvWithoutSeedNamesTheSeedOnStderr) {
    const Outcome o = runArgs({"days", "--days=2", "--play-hours=0.1", "--format=csv"});
    ASSERT_EQ(o.code, 0);
    // The CSV has no column for the seed, so stderr is where a user learns how to repeat the run.
    EXPECT_NE(o.err.find("repeat with --seed="), std::string::npos);
}

TEST(DaysCommand, TextShowsTableAndSummary) {
    const Outcome o = runArgs({"days", "--seed=5489", "--days=3", "--play-hours=1"});
    ASSERT_EQ(o.code, 0);
    // Only fragments are looked for, which leaves the layout free. The longest chain must appear
    // under both its English and its Japanese name.
    for (const char* piece : {"seed 5489", "cumulative", "longest chain", "最大連チャン", "worst day", "winning days",
                              "p95", "deepest drawdown", "expected hourly", "linearly between closest ranks"})
        EXPECT_NE(o.out.find(piece), std::string::npos) << piece;
}

TEST(DaysCommand, BrokenRuleAndUsageErrors) {
    // The bound itself is refused, since the rule asks for a number above 15.
    const Outcome bad = runArgs({"days", "--spin-rate=15"});
    EXPECT_EQ(bad.code, 1);
    EXPECT_EQ(bad.err, "pachisim: --spin-rate: 回転率：１５より大きい数字を半角で入力してください (spin rate: a number above 15)\n");
    // The vectors are named in full because the loop cannot deduce a type from nested braces
    // alone. Unlike the broken rule above, these errors exit with 2 and point to the command's
    // help.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"days", "--format=xml"},
                                                 std::vector<std::string>{"days", "--plot"}}) {
        const Outcome o = runArgs(args);
        EXPECT_EQ(o.code, 2);
        EXPECT_NE(o.err.find("pachisim days --help"), std::string::npos);
    }
}

// Values at the edges of the double range in every format: an infinite
// hourly result is "Infinity" in JSON and "inf" in text, huge amounts read as
// scientific numbers, and no negative zero is shown.
TEST(DaysCommand, EdgeValuesInEveryFormat) {
    // 1e-320 is above zero but below the smallest normal double. Dividing even a small loss by it
    // goes past the largest double, about 1.8e308, and gives minus infinity.
    const std::vector<std::string> tiny{"days", "--seed=1", "--days=2", "--play-hours=1e-320"};
    // JSON has no number for infinity, so the value is a string.
    EXPECT_EQ(jsonOf(with(tiny, {"--format=json"}))["summary"]["expectedHourlyResult"], "-Infinity");
    EXPECT_NE(runArgs(tiny).out.find("expected hourly      -inf 円\n"), std::string::npos);
    // Here the quotient stays finite: a mean of -37.5 divided by 1e-300 is -3.75e+301.
    const Outcome huge = runArgs({"days", "--seed=1", "--days=2", "--play-hours=1e-300"});
    EXPECT_NE(huge.out.find("expected hourly      -3.75e+301 円\n"), std::string::npos) << huge.out;
    EXPECT_EQ(huge.out.find("00000000000000000000"), std::string::npos);  // no 300-digit number

    // 1e999 is too large for a double and is read as infinity, which the rule "above 15" accepts.
    const std::vector<std::string> infinite{"days", "--seed=1", "--days=2", "--play-hours=1", "--spin-rate=1e999"};
    for (const char* format : {"--format=text", "--format=csv", "--format=json"}) {
        SCOPED_TRACE(format);
        const Outcome o = runArgs(with(infinite, {format}));
        ASSERT_EQ(o.code, 0);
        // The search covers the whole output, so a value such as -0.5 would fail it too; keep that
        // in mind when changing these conditions.
        EXPECT_EQ(o.out.find("-0"), std::string::npos) << o.out;  // the investment is 0, not -0
    }
    const auto json = jsonOf(with(infinite, {"--format=json"}));
    EXPECT_EQ(json["parameters"]["spinRate"], "Infinity");
    // This checks the amount only, because -0.0 compares equal to 0.0. The text search above is
    // what catches the sign.
    EXPECT_EQ(json["days"][0]["dayInvestment"], 0.0);

    const auto sweep = jsonOf({"sweep", "--seed=1", "--vary=spin-rate=16:17:1", "--runs=2", "--days=1",
                               "--play-hours=1e-320", "--format=json"});
    // The sign of the infinity is left open; it matters only that the sweep writes it as a string
    // too.
    EXPECT_TRUE(sweep["grid"][0]["expectedHourlyResult"].is_string()) << sweep["grid"][0];
}

using testsupport::contentsOf;

TEST(DaysCommand, PlotIsWrittenWholeAndReplacesAnOldFile) {
    ScratchDirectory dir;
    const auto plot = dir.path / "balance.svg";
    // The unnamed stream is closed at the end of this statement, so the old content is in the file
    // before the program runs.
    std::ofstream(plot) << "old";
    const Outcome o = runArgs({"days", "--seed=5489", "--days=20", "--play-hours=1", "--plot=" + plot.string()});
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string svg = contentsOf(plot);
    // With a start position of 0, rfind matches only at the very beginning, so nothing may precede
    // the XML declaration.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("Cumulative net gain (yen)"), std::string::npos);
    EXPECT_NE(svg.find("deepest drawdown"), std::string::npos);
    // "</svg>" and its line feed are 7 bytes; finding them at the end shows that the document was
    // not cut short.
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"balance.svg"});  // no temporary file left
}

TEST(DaysCommand, UnwritablePlotIsRefusedBeforeTheRun) {
    ScratchDirectory dir;
    // The first path lies in a directory that does not exist, the second is a directory itself.
    const std::string cases[] = {(dir.path / "missing" / "x.svg").string(), dir.path.string()};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        const Outcome o = runArgs({"days", "--seed=1", "--days=2", "--play-hours=0.1", "--plot=" + path});
        EXPECT_EQ(o.code, 2);
        // An empty stdout shows that the refusal came before any result was written.
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("cannot write '" + path + "'"), std::string::npos) << o.err;
    }
    // The missing directory was not created, and no trial file is left behind.
    EXPECT_TRUE(dir.names().empty());
}

// The text of 1000 days of the default conditions fits 80 columns, in
// both languages (the table's headings take two lines).
TEST(DaysCommand, TextFitsEightyColumns) {
    for (const char* lang : {"--lang=en", "--lang=ja"}) {
        SCOPED_TRACE(lang);
        // The number of days is left at its default of 1000, which the line count below relies on.
        const Outcome o = runArgs({"days", "--seed=5489", lang});
        ASSERT_EQ(o.code, 0);
        std::istringstream lines(o.out);
        std::size_t n = 0;
        // The width is counted in terminal columns, not bytes: 円 takes three bytes in UTF-8 but
        // two columns.
        for (std::string line; std::getline(lines, line); ++n) EXPECT_LE(render::displayWidth(line), 80u) << line;
        // One line a day plus headings and summary makes more than 1000; without this check an
        // empty output would pass.
        EXPECT_GT(n, 1000u);
    }
}

// The plots are SVG: a file name that does not end in .svg is refused with
// the way to a PNG, before the run; streams and devices keep their names.
TEST(DaysCommand, PlotFileNameEndsInSvg) {
    ScratchDirectory dir;
    // Only the end of the name counts, so "out.svg.png" is refused, and "svg" without its dot is
    // no extension.
    for (const std::string name : {"out.png", "out", "out.svg.png", "svg"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir.path / name).string();
        const Outcome o = runArgs({"days", "--seed=1", "--days=2", "--play-hours=0.1", "--plot=" + path});
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("pachisim: --plot: '" + path + "' does not end in .svg"), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("rsvg-convert FILE.svg -o FILE.png"), std::string::npos) << o.err;
    }
    // None of the refused names was created, so the directory is still empty for the accepted
    // ones.
    EXPECT_TRUE(dir.names().empty());
    // The extension is accepted in any mix of upper and lower case.
    for (const std::string name : {"a.svg", "B.SVG", "c.Svg"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(runArgs({"days", "--seed=1", "--days=2", "--play-hours=0.1", "--plot=" + (dir.path / name).string()}).code, 0);
    }
    // A device has no .svg ending and is accepted all the same.
    EXPECT_EQ(runArgs({"days", "--seed=1", "--days=2", "--play-hours=0.1", "--plot=/dev/null"}).code, 0);
}

}  // namespace
}  // namespace pachisim::cli
