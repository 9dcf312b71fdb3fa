// `pachisim sweep` as a user meets it: output independent of the threads,
// statistics from exact sums, break-even, errors, limits, progress, plots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/render/format.hpp"
#include "progress.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;
using testing::with;

// A small sweep: few short days, so that the suites stay quick.
const std::vector<std::string> kSmall{"sweep", "--vary=spin-rate=16:20:1", "--runs=6", "--days=4",
                                      "--play-hours=1", "--seed=42"};

// A precision target stops at the same step, with the same bytes, whatever the threads.
TEST(SweepCommand, PrecisionIsTheSameForAnyThreadCount) {
    // No --runs is given, because with --precision the sweep settles the number of runs itself.
    // That makes the stopping step one more thing that could depend on the threads.
    const std::vector<std::string> args{"sweep", "--vary=spin-rate=16:20:1", "--days=10", "--play-hours=2", "--seed=3",
                                        "--precision=0.5"};
    testing::expectSameOutputForThreads(args, {"1", "2", "15"});
    const auto sweep = jsonOf(with(args, {"--format=json"}));
    EXPECT_EQ(sweep["precision"]["met"], true);
    EXPECT_EQ(sweep["precision"]["runs"], sweep["runs"]);
    const auto& b = sweep["breakEven"];
    // The precision target bounds half the width of the break-even interval, in the unit of the
    // varied parameter. With 0.5 an interval from 17.2 to 18.2 would just meet it.
    EXPECT_LE((b["high"].get<double>() - b["low"].get<double>()) / 2, 0.5);
    const std::int64_t runs = sweep["runs"];
    // The steps are 100 runs doubled again and again. The test accepts each of the first five
    // steps, so it checks the stopping rule without tying itself to one count.
    EXPECT_TRUE(runs == 100 || runs == 200 || runs == 400 || runs == 800 || runs == 1600) << runs;
}

TEST(SweepCommand, OutputIsByteIdenticalForAnyThreadCount) {
    // Here the number of runs is fixed: 5 values of 6 runs make 30 runs to share among the
    // threads. The stopping rule of the test above plays no part.
    testing::expectSameOutputForAnyThreadCount(kSmall);
}

// With one run per value, each value is exactly one `run` and one `days` at that value.
TEST(SweepCommand, OneRunPerValueIsTheRunAtThatValue) {
    // The step does not land on TO: -2, -0.5 and 1 are on the grid, and the next value, 2.5, is
    // past 2. So this also checks that the grid ends at the last value within the range.
    const auto sweep = jsonOf({"sweep", "--vary=support-delta=-2:2:1.5", "--runs=1", "--days=5", "--play-hours=1",
                               "--seed=77", "--format=json"});
    const std::vector<std::string> values{"-2", "-0.5", "1"};
    // The loop below indexes the grid by these values, so a different size has to end the test
    // here.
    ASSERT_EQ(sweep["grid"].size(), values.size());
    for (std::size_t g = 0; g < values.size(); ++g) {
        SCOPED_TRACE(values[g]);
        const std::vector<std::string> conditions{"--support-delta=" + values[g], "--days=5", "--play-hours=1",
                                                  "--seed=77", "--format=json"};
        const auto run = jsonOf(with({"run"}, conditions));
        const auto days = jsonOf(with({"days"}, conditions));
        const auto& entry = sweep["grid"][g];
        // The grid value is compared with the number that `days` parsed from the text, not with
        // the text itself.
        EXPECT_EQ(entry["value"], days["parameters"]["supportBallDelta"]);
        // The mean over a single run is that run's own figure, so exact equality is right. The
        // loop follows the keys of `run`, so a result added there must appear in the sweep's means
        // too.
        for (const auto& [key, figure] : run["results"].items()) EXPECT_EQ(entry["meanResults"][key], figure) << key;
        EXPECT_EQ(entry["meanDailyNetGain"], days["summary"]["meanDailyNetGain"]);
    }
}

// The per-value statistics over runs with seeds BASE, BASE + 1, ...
TEST(SweepCommand, StatisticsOverRunsFromExactSums) {
    // These two must agree with --runs and --days in the texts below, since the expected means
    // divide by them.
    const int runs = 5, dayCount = 3;
    const auto sweep = jsonOf({"sweep", "--vary=exchange-rate=2.5:2.5:1", "--runs=5", "--days=3", "--play-hours=2",
                               "--seed=4294967293", "--format=json"});  // the seeds wrap around past 2^32 - 1
    std::vector<double> sums;
    for (int r = 0; r < runs; ++r) {
        // The same wrap-around done by hand: the five runs have the seeds 4294967293, 4294967294,
        // 4294967295, 0 and 1. The 64-bit sum is needed, as the fourth seed passes through 2^32
        // before the remainder takes it to 0.
        const std::string seed = std::to_string((4294967293ull + r) % 4294967296ull);
        const auto days = jsonOf({"days", "--exchange-rate=2.5", "--days=3", "--play-hours=2", "--seed=" + seed,
                                  "--format=json"});
        // The cumulative gain of the last day is the total of the whole run, so one figure per run
        // is enough for all the statistics below.
        sums.push_back(days["days"].back()["cumulativeNetGain"]);
    }
    const auto& entry = sweep["grid"][0];
    double total = 0;
    for (double s : sums) total += s;
    // EXPECT_EQ compares the doubles exactly, so the sweep has to reach the very same total and
    // divide it once by all 15 days. A mean of rounded run means could differ in the last bit.
    EXPECT_EQ(entry["meanDailyNetGain"], total / (runs * dayCount));
    // The daily mean divided by the 2 hours of --play-hours.
    EXPECT_EQ(entry["expectedHourlyResult"], total / (runs * dayCount) / 2);
    // A run that ends at exactly 0 does not count as ahead.
    const auto ahead = std::count_if(sums.begin(), sums.end(), [](double s) { return s > 0; });
    EXPECT_EQ(entry["aheadRuns"], ahead);
    // Without the cast this would be an integer division, giving 0 unless every run is ahead.
    EXPECT_EQ(entry["aheadShare"], static_cast<double>(ahead) / runs);
    std::vector<double> averages;
    for (double s : sums) averages.push_back(s / dayCount);
    // The percentiles are taken by rank, so the averages have to be in order before they are
    // indexed below.
    std::sort(averages.begin(), averages.end());
    const auto& median = entry["averageDailyNetGainPercentiles"]["p50"];
    EXPECT_EQ(median["value"], averages[2]);  // rank 2 of 0-4
    EXPECT_EQ(median["low"], averages[0]);    // 5 runs: the smallest to the largest,
    EXPECT_EQ(median["high"], averages[4]);
    // A run falls on a given side of the true median with chance 1/2, so all five fall on the same
    // side with chance 2 x (1/2)^5 = 0.0625. That leaves 0.9375, which a double holds exactly.
    EXPECT_EQ(median["confidence"], 1 - 2.0 / 32);  // all but "all five above" or "all below"
    EXPECT_GT(entry["standardError"].get<double>(), 0);
}

// The CSV gives each value's intervals as the JSON does, bit for bit.
TEST(SweepCommand, CsvHasTheIntervalsOfTheJson) {
    const auto json = jsonOf(with(kSmall, {"--format=json"}));
    const auto table = testing::csvOf(with(kSmall, {"--format=csv"}));
    // One row of headings, then one row for each grid value, which is why the value g is read from
    // row g + 1 below.
    ASSERT_EQ(table.size(), json["grid"].size() + 1);
    // The CSV column on the left, the JSON key of the same bound on the right.
    const std::pair<const char*, const char*> columns[] = {{"meanDailyNetGainLow", "meanLow"},
                                                           {"meanDailyNetGainHigh", "meanHigh"},
                                                           {"aheadShareLow", "aheadLow"},
                                                           {"aheadShareHigh", "aheadHigh"}};
    for (const auto& [column, key] : columns) {
        // Columns are looked up by heading, so their order may change without breaking this test.
        const auto at = std::find(table[0].begin(), table[0].end(), column);
        ASSERT_NE(at, table[0].end()) << column;
        const auto c = static_cast<std::size_t>(at - table[0].begin());
        for (std::size_t g = 0; g < json["grid"].size(); ++g)
            EXPECT_EQ(std::stod(table[g + 1][c]), json["grid"][g][key].get<double>()) << column << " at " << g;
    }
}

// The percentiles of the runs' average day: each shown with its interval
// where the runs suffice (5 for the median, 59 for p5 and p95), else
// withheld, alike in the text (the table, the table of intervals below it
// and the warning), the CSV (value, low and high cells) and the JSON.
TEST(SweepCommand, PercentilesWithTheirIntervalsOrWithheldInEveryFormat) {
    struct Case {
        int runs;
        bool tails, median;  // p5 and p95 shown, p50 shown
    };
    // The run counts lie around the two thresholds: 4 is one short of the median's 5, 8 is enough
    // for the median only, and 59 is the first count that shows all three.
    for (const Case c : {Case{4, false, false}, Case{8, false, true}, Case{59, true, true}}) {
        SCOPED_TRACE(c.runs);
        const std::vector<std::string> args{"sweep", "--vary=spin-rate=16:20:2", "--runs=" + std::to_string(c.runs),
                                            "--days=2", "--play-hours=1", "--seed=9"};
        const auto json = jsonOf(with(args, {"--format=json"}));
        const auto csv = testing::csvOf(with(args, {"--format=csv"}));
        const Outcome text = runArgs(args);
        ASSERT_EQ(text.code, 0) << text.err;
        const auto table = testing::textBlockAfter(text.out, "share of runs that end ahead");
        const auto intervals = testing::intervalTable(text.out, "95 % intervals of these percentiles");
        ASSERT_EQ(json["grid"].size(), 3u);
        ASSERT_EQ(csv.size(), 4u);
        ASSERT_EQ(table.size(), 4u) << text.out;  // the headings and three values
        // The table of intervals is left out altogether when no percentile is shown. It has no
        // heading row here, so the value g is intervals[g] but table[g + 1].
        ASSERT_EQ(intervals.size(), c.median ? 3u : 0u) << text.out;
        for (std::size_t g = 0; g < 3; ++g) {
            SCOPED_TRACE(g);
            // Counts the percentiles shown so far in this row. The highs hold entries for shown
            // percentiles only, while the lows have a cell for each of the three. With 8 runs the
            // median is therefore lows[1] but highs[0].
            std::size_t shown = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::string p = k == 0 ? "p5" : k == 1 ? "p50" : "p95";
                const auto& q = json["grid"][g]["averageDailyNetGainPercentiles"][p];
                const bool expected = k == 1 ? c.median : c.tails;
                // The number of runs needed is reported whether or not the percentile is shown.
                EXPECT_EQ(q["runsNeeded"], k == 1 ? 5 : 59) << p;
                // Has to stop the test on a mismatch, as the code below reads the figures as
                // numbers when one is expected.
                ASSERT_EQ(!q["value"].is_null(), expected) << p;
                const std::string column = p + "AverageDailyNetGain";
                // A missing column gives "?", which cannot pass for the empty cell of a withheld
                // percentile.
                const auto cell = [&](const std::string& name) {
                    const auto at = std::find(csv[0].begin(), csv[0].end(), name);
                    EXPECT_NE(at, csv[0].end()) << name;
                    return at == csv[0].end() ? std::string("?") : csv[g + 1][static_cast<std::size_t>(at - csv[0].begin())];
                };
                // Four columns come before the percentiles in the text table, so p5, p50 and p95
                // are the columns 4, 5 and 6.
                const std::string shownCell = table[g + 1][4 + k];
                if (!expected) {
                    for (const char* key : {"low", "high", "confidence"}) EXPECT_TRUE(q[key].is_null()) << p << key;
                    for (const char* end : {"", "Low", "High"}) EXPECT_EQ(cell(column + end), "") << p << end;
                    EXPECT_EQ(shownCell, "-") << p;
                    // With 4 runs there is no table of intervals, and indexing it would read past
                    // the end.
                    if (c.median) {
                        EXPECT_EQ(intervals[g].lows[k], "-") << p;
                    }
                    continue;
                }
                const double value = q["value"], low = q["low"], high = q["high"];
                // Equality is allowed at both ends, because the percentile and a bound can be the
                // same figure, for instance when runs tie.
                EXPECT_LE(low, value);
                EXPECT_GE(high, value);
                // The confidence depends only on the number of runs and the quantile, not on the
                // figures played, so it can be computed here independently of the sweep.
                EXPECT_EQ(q["confidence"], analysis::quantileRanks(c.runs, k == 1 ? 0.5 : k == 0 ? 0.05 : 0.95)->confidence);
                // The CSV cell must read back as the same double, while the text tables below are
                // compared as formatted strings.
                EXPECT_EQ(std::stod(cell(column)), value) << p;
                EXPECT_EQ(std::stod(cell(column + "Low")), low) << p;
                EXPECT_EQ(std::stod(cell(column + "High")), high) << p;
                EXPECT_EQ(shownCell, render::groupedNumber(value, 0)) << p;
                EXPECT_EQ(intervals[g].lows[k], render::groupedNumber(low, 0)) << p;
                ASSERT_LT(shown, intervals[g].highs.size()) << p;
                EXPECT_EQ(intervals[g].highs[shown++], render::groupedNumber(high, 0)) << p;
            }
            if (c.median) {
                // No high may be left over: one is expected with 8 runs, three with 59.
                EXPECT_EQ(shown, intervals[g].highs.size());
                EXPECT_EQ(intervals[g].label, table[g + 1][0]);
            }
        }
        // The warning names just the withheld percentiles: all three with 4 runs, p5 and p95 with
        // 8. The line break after the semicolon is part of the expected text.
        const std::string warning = c.tails ? "" : "Too few runs for " + std::string(c.median ? "p5, p95" : "p5, p50, p95") +
                                                       ", shown as -;\nevery percentile is shown with 59 runs or more";
        EXPECT_EQ(text.out.find("Too few runs for") != std::string::npos, !c.tails) << text.out;
        if (!c.tails) {
            EXPECT_NE(text.out.find(warning), std::string::npos) << text.out;
        }
    }
}

TEST(SweepCommand, BreakEvenIsFoundOrSaidToBeMissing) {
    const auto crossing = jsonOf({"sweep", "--vary=spin-rate=16:22:2", "--runs=4", "--days=20", "--play-hours=2",
                                  "--seed=5489", "--format=json"});
    const auto& b = crossing["breakEven"];
    ASSERT_FALSE(b.is_null());
    // Strictly inside the grid: the gain has to change sign between two values, not merely touch 0
    // at an end.
    EXPECT_GT(b["value"].get<double>(), 16);
    EXPECT_LT(b["value"].get<double>(), 22);
    EXPECT_LE(b["low"].get<double>(), b["value"].get<double>());
    EXPECT_GE(b["high"].get<double>(), b["value"].get<double>());
    // At most 150 balls a jackpot: every day loses.
    const Outcome none = runArgs({"sweep", "--vary=balls-per-round=0:10:5", "--runs=2", "--days=3", "--play-hours=1",
                                  "--seed=5489"});
    // A sweep without a break-even is still a success; the text says so in a sentence instead of
    // an error.
    ASSERT_EQ(none.code, 0);
    EXPECT_NE(none.out.find("does not cross 0 between 0 and 10: it stays below 0"), std::string::npos) << none.out;
}

TEST(SweepCommand, BadVaryAndLimitsAreUsageErrors) {
    struct Case { std::vector<std::string> args; const char* reason; };
    // Each row should trip one limit only. 16:1015:1 is exactly 1000 values, which the grid limit
    // allows, but 1001 runs of each make 1001000 in all. 16:45:1 with 1200 runs is only 36000
    // runs, so there it is the spins that are too many. One run of one day is refused, although
    // one run of several days is accepted elsewhere in these tests.
    const Case cases[] = {
        {{"--vary=speed=1:2:1"}, "unknown parameter 'speed'"},
        {{"--vary=spin-rate:16:22:1"}, "NAME=FROM:TO:STEP"},
        {{"--vary=spin-rate=16-22"}, "NAME=FROM:TO:STEP"},
        {{"--vary=spin-rate=16:22:0"}, "STEP must be greater than 0"},
        {{"--vary=spin-rate=16:22:-1"}, "STEP must be greater than 0"},
        {{"--vary=spin-rate=14:17:0.5"}, "spin-rate=14 breaks the rule"},      // the first bad value is named
        {{"--vary=exchange-rate=3:5:0.5"}, "exchange-rate=4.5 breaks the rule"},
        {{"--vary=play-hours=0:2:1"}, "play-hours=0 breaks the rule"},
        {{"--vary=spin-rate=16:2000:1"}, "1985 grid values; a sweep takes at most 1000"},
        {{"--vary=spin-rate=16:17:1", "--spin-rate=18"}, "--spin-rate cannot be given together"},
        {{"--vary=spin-rate=16:1015:1", "--runs=1001"}, "at most 1000000 runs in all"},
        {{"--vary=spin-rate=16:45:1", "--runs=1200", "--days=1000"}, "at most 100 billion (1e11) budgeted spins"},
        {{"--vary=spin-rate=16:17:1", "--runs=1", "--days=1"}, "at least 2 days"},
        {{"--vary=spin-rate=16:17:1", "--runs=0"}, "--runs: 0 is out of range; it must be from 1 to 100000"},
        {{"--vary=spin-rate=16:17:1", "--runs=100001"}, "--runs: 100001 is out of range; it must be from 1 to 100000"},
        {{"--vary=spin-rate=16:17:1", "--threads=0"}, "--threads: 0 is out of range; it must be from 1 to 1024"},
        {{"--runs=5"}, "--vary is required"},
    };
    // The command word is added here, so the rows hold options only.
    for (const Case& c : cases) testing::expectUsageError(with({"sweep"}, c.args), c.reason);
}

TEST(SweepCommand, BrokenRuleOfAnotherParameterGivesItsMessage) {
    const Outcome o = runArgs({"sweep", "--vary=spin-rate=16:17:1", "--days=0"});
    // A broken rule of a fixed parameter exits with 1, unlike the limits of the sweep itself,
    // which exit with 2 as in the Japanese test below. The whole message is compared, including
    // the program name and the final newline.
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.err, "pachisim: --days: 日数：１～１０００の整数を半角で入力してください (days: a whole number from 1 to 1000)\n");
}

TEST(SweepCommand, TextShowsSeedsGridAndBreakEven) {
    const Outcome o = runArgs(kSmall);
    ASSERT_EQ(o.code, 0);
    // Six runs from seed 42 use the seeds up to 42 + 5 = 47. The pieces are searched for
    // independently, so their order in the text is not checked.
    for (const char* piece : {"spin-rate from 16 to 20 step 1 (5 values),\n6 runs of 4 days", "Seeds 42 to 47",
                              "--seed=42", "varied", "±SE", "per hour", "ahead", "平均収支", "Break-even spin-rate"})
        EXPECT_NE(o.out.find(piece), std::string::npos) << piece;
}

// In Japanese: the border of a spin-rate sweep is ボーダー, another break-even
// 損益分岐点 with the condition's name; counts of spins in 億.
TEST(SweepCommand, JapaneseNamesTheBreakEven) {
    const Outcome spin = runArgs(with(kSmall, {"--lang=ja"}));
    ASSERT_EQ(spin.code, 0) << spin.err;
    EXPECT_NE(spin.out.find("\nボーダー："), std::string::npos) << spin.out;
    // The option's name must not appear anywhere in the Japanese text, not only in the line of the
    // break-even.
    EXPECT_EQ(spin.out.find("spin-rate"), std::string::npos) << spin.out;
    const Outcome rate = runArgs({"sweep", "--vary=exchange-rate=2:4:1", "--spin-rate=17.5", "--runs=4", "--days=4", "--play-hours=1",
                                  "--seed=1", "--lang=ja"});
    ASSERT_EQ(rate.code, 0) << rate.err;
    EXPECT_NE(rate.out.find("損益分岐点（換金率）："), std::string::npos) << rate.out;
    // 30 values of 1200 runs are refused for their spins. 億 is 10^8, so 1,080億 is 1.08 x 10^11,
    // just above the limit of 10^11.
    const Outcome big = runArgs({"sweep", "--vary=spin-rate=16:45:1", "--runs=1200", "--lang=ja"});
    EXPECT_EQ(big.code, 2);
    EXPECT_NE(big.err.find("このスイープは約1,080億回転になります。"), std::string::npos) << big.err;
}

TEST(SweepCommand, DefaultSeedIsShown) {
    // No --seed, so the program picks one and has to report it, or the sweep could not be
    // repeated.
    const std::vector<std::string> args{"sweep", "--vary=spin-rate=16:17:1", "--runs=2", "--days=2", "--play-hours=0.1"};
    EXPECT_TRUE(jsonOf(with(args, {"--format=json"}))["seed"].is_number_unsigned());
    const Outcome csv = runArgs(with(args, {"--format=csv"}));
    // In CSV the seed goes to standard error, which keeps standard output a plain table; the count
    // of lines below confirms that nothing was added there.
    EXPECT_NE(csv.err.find("repeat with --seed="), std::string::npos);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);  // header and two values
}

// The total counts the runs of all values together: 5 values of 6 runs.
TEST(SweepCommand, ProgressOnlyOnATerminal) { testing::expectProgressOnlyOnATerminal(kSmall, "/30 runs"); }

TEST(SweepCommand, PlotIsWritten) {
    // Six runs are below the 59 that p5 and p95 need, so the plot carries a note where the band
    // would be.
    testing::expectPlotWritten(kSmall, {"Spin rate (spins per 1000 yen)", "Daily net gain (yen)", "0 yen",
                                        "5th to 95th percentile not drawn: too few runs (59 needed)"});
}

TEST(ProgressLine, DoneRateAndTimeLeft) {
    // With nothing done there is no rate to divide by, so the rate is left out and the time left
    // is unknown.
    EXPECT_EQ(progressLine(0, 40, 0, render::Language::English), "[........................]  0/40 runs  --:-- left");
    // 10 runs in 5 s are 2 runs/s, so the 30 left take 15 s. The bar has 24 cells, and 24 x 10 /
    // 40 = 6 are filled.
    EXPECT_EQ(progressLine(10, 40, 5, render::Language::English), "[######..................]  10/40 runs  2.00 runs/s  0:15 left");
    // The bar rounds down: 24 x 300 / 3000 = 2.4 fills 2 cells. The 2700 runs left at 150 runs/s
    // take 18 s.
    EXPECT_EQ(progressLine(300, 3000, 2, render::Language::English), "[##......................]  300/3000 runs  150 runs/s  0:18 left");
    // The 3999 s left pass an hour, so the time gains an hours field: 3600 + 6 x 60 + 39.
    EXPECT_EQ(progressLine(1, 4000, 1, render::Language::English), "[........................]  1/4000 runs  1.00 runs/s  1:06:39 left");
    EXPECT_EQ(progressLine(40, 40, 8, render::Language::English), "[########################]  40/40 runs  5.00 runs/s  0:00 left");
}

}  // namespace
}  // namespace pachisim::cli
