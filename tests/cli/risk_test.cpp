// `pachisim risk` as a user meets it: output independent of the threads,
// figures that agree with `days` and `sweep`, errors and limits, progress,
// plots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.hpp"
#include "pachisim/render/format.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;
using testing::with;

// Seven runs sit between two thresholds that the tests below rely on: the median needs 5 runs, the
// quartiles 11 and p5 and p95 59, so one set of arguments shows both stated and withheld figures.
// Eight days give the horizons 1, 7 and 8. No format is named, so a plain run gives the text;
// tests append --format through with().
const std::vector<std::string> kSmall{"risk", "--runs=7", "--days=8", "--play-hours=1", "--seed=42",
                                      "--bankroll=1000,5000"};

TEST(RiskCommand, OutputIsByteIdenticalForAnyThreadCount) {
    testing::expectSameOutputForAnyThreadCount(kSmall);
}

// Run r is `days` with seed BASE + r: the last day's cumulative net gains
// of those runs give the horizon's values.
TEST(RiskCommand, RunsAreTheDaysOfTheirSeeds) {
    // The base seed is 2^32 - 2, so the five runs cross the wrap: runs 0 and 1 take the last two
    // 32-bit values and runs 2 to 4 take 0, 1 and 2.
    const auto risk = jsonOf({"risk", "--runs=5", "--days=5", "--play-hours=2", "--seed=4294967294", "--format=json"});
    std::vector<double> finals;
    for (const char* seed : {"4294967294", "4294967295", "0", "1", "2"}) {  // the seeds wrap around past 2^32 - 1
        const auto days = jsonOf({"days", "--days=5", "--play-hours=2", std::string("--seed=") + seed, "--format=json"});
        finals.push_back(days["days"].back()["cumulativeNetGain"]);
    }
    // The mean is taken in run order, before the sort below. The comparison is exact, and adding
    // doubles in another order could change the last bit.
    EXPECT_EQ(risk["days"].back()["meanCumulativeNetGain"], (finals[0] + finals[1] + finals[2] + finals[3] + finals[4]) / 5);
    std::sort(finals.begin(), finals.end());
    const auto& last = risk["horizons"].back();
    EXPECT_EQ(last["day"], 5);
    EXPECT_EQ(last["p50"]["value"], finals[2]);  // five runs are enough for the median's interval
    // With five sorted values the interval of the median spans the whole sample: finals[0] is the
    // least, finals[2] the median and finals[4] the greatest.
    EXPECT_EQ(last["p50"]["low"], finals[0]);
    EXPECT_EQ(last["p50"]["high"], finals[4]);
    // p5 needs 59 runs, so with five it must be null and not the smallest value.
    EXPECT_TRUE(last["p5"]["value"].is_null());
    EXPECT_EQ(risk["days"].back()["p50"], finals[2]);
    // Ahead means strictly above zero; a run that ends exactly even is not counted.
    EXPECT_EQ(last["aheadRuns"], std::count_if(finals.begin(), finals.end(), [](double c) { return c > 0; }));
}

TEST(RiskCommand, JsonHasTheFixedKeys) {
    const auto risk = jsonOf(with(kSmall, {"--format=json"}));
    for (const char* key : {"seed", "runs", "precision", "parameters", "savedBalls", "cashNeeded", "cashRuin", "horizons",
                            "days"})
        EXPECT_TRUE(risk.contains(key)) << key;
    EXPECT_FALSE(risk.contains("bankrollNeeded"));  // the old key's meaning does not change silently
    for (const char* key : {"p50", "p90", "p95", "p99", "largest", "runs"}) EXPECT_TRUE(risk["cashNeeded"].contains(key)) << key;
    // 59 is the smallest n for which 0.95^n is at most 0.05: 0.95^58 is about 0.051 and 0.95^59
    // about 0.048. Below that, the chance that all runs lie under the 95th percentile is still
    // above 5 %.
    EXPECT_EQ(risk["cashNeeded"]["p95"]["runsNeeded"], 59);
    EXPECT_TRUE(risk["cashNeeded"]["p95"]["value"].is_null());  // 7 runs are too few
    // An assertion that ends the test, because the lines below index into the array.
    ASSERT_EQ(risk["cashRuin"].size(), 2u);
    EXPECT_EQ(risk["cashRuin"][0]["bankroll"], 1000);
    // The equality above would also accept 1000.0, since the JSON library compares integers and
    // floating-point numbers by value; this line pins down the type.
    EXPECT_TRUE(risk["cashRuin"][0]["bankroll"].is_number_integer());
    for (const char* key : {"share", "low", "high", "ruinedRuns"}) EXPECT_TRUE(risk["cashRuin"][0].contains(key)) << key;
    EXPECT_EQ(risk["horizons"].size(), 3u);  // days 1, 7 and 8
    for (const char* key : {"day", "aheadShare", "p5", "p50", "p95"}) EXPECT_TRUE(risk["horizons"][0].contains(key)) << key;
    EXPECT_EQ(risk["days"].size(), 8u);
    // The top-level figures are those of the full period, so they must equal the entry of the last
    // day.
    EXPECT_EQ(risk["cashNeeded"], risk["days"].back()["cashNeeded"]);
}

// Too few runs for a percentile withhold it in every format alike: a dash
// in the text (with the warning), null in the JSON, empty cells in the CSV.
// Seven runs state the median (5 needed), not the quartiles (11) nor p5 and p95 (59).
TEST(RiskCommand, TooFewRunsWithholdAPercentileInEveryFormat) {
    const auto json = jsonOf(with(kSmall, {"--format=json"}));
    for (const auto& day : json["days"]) {
        for (const char* p : {"p5", "p25", "p75", "p95"}) EXPECT_TRUE(day[p].is_null()) << p << " on " << day["day"];
        EXPECT_TRUE(day["p50"].is_number()) << day["day"];
    }
    for (const auto& h : json["horizons"]) {
        EXPECT_TRUE(h["p5"]["value"].is_null());
        EXPECT_TRUE(h["p95"]["value"].is_null());
        // Days count from 1 and the array from 0, so the horizon of day 7 is compared with
        // days[6].
        EXPECT_EQ(h["p50"]["value"], json["days"][h["day"].get<int>() - 1]["p50"]);
    }

    const auto table = testing::csvOf(with(kSmall, {"--format=csv"}));
    ASSERT_EQ(table.size(), 9u);  // header and 8 days
    for (std::size_t c = 0; c < table[0].size(); ++c) {
        const std::string& name = table[0][c];
        // Picks the percentile columns of the net gain other than the median: the name starts with
        // "p" but not with "p50". The p50 test also takes in its interval columns, such as
        // p50CumulativeNetGainLow, which are not withheld at seven runs.
        const bool withheld = name.rfind("p50", 0) != 0 && name.rfind("p", 0) == 0 &&
                              name.find("CumulativeNetGain") != std::string::npos;
        for (std::size_t d = 1; d < table.size(); ++d) {
            if (withheld) {
                EXPECT_EQ(table[d][c], "") << name << " on day " << d;
            } else if (name == "p50CumulativeNetGain") {
                // The CSV text is read back to a double and must equal the JSON number exactly, so
                // neither format may round more than the other.
                EXPECT_EQ(std::stod(table[d][c]), json["days"][d - 1]["p50"].get<double>());
            }
        }
    }

    const Outcome text = runArgs(kSmall);
    ASSERT_EQ(text.code, 0) << text.err;
    const std::size_t heading = text.out.find("Chance ahead");
    ASSERT_NE(heading, std::string::npos) << text.out;
    const std::size_t end = text.out.find("\n\n", heading);
    std::size_t rows = 0;
    // Walks the table line by line, from the line after its title to the blank line that ends it;
    // each step jumps just past the next line feed.
    for (std::size_t at = text.out.find('\n', heading) + 1; at < end; at = text.out.find('\n', at) + 1) {
        const std::string line = text.out.substr(at, text.out.find('\n', at) - at);
        // The search is case-sensitive: the title says "Chance ahead" with a capital, the column
        // headings "chance ahead".
        if (line.find("chance ahead") != std::string::npos) continue;  // the column headings
        ++rows;
        EXPECT_EQ(line.substr(line.size() - 1), "-") << line;  // p95
        // The two blanks after the dash tell p5 from p95: the dash of p95 ends the line, so it
        // cannot match here.
        EXPECT_NE(line.find(" -  "), std::string::npos) << line;  // p5
    }
    EXPECT_EQ(rows, 3u);  // days 1, 7 and 8
    EXPECT_NE(text.out.find("Too few runs for some figures"), std::string::npos);
}

// The horizons' percentiles of the cumulative net gain have their 95 %
// intervals in the text too, in a table of lows and highs below the
// figures, the same as the JSON's and the CSV's; a withheld one is "-".
TEST(RiskCommand, HorizonIntervalsInTheTextAsInJsonAndCsv) {
    // One count on each side of the 59 runs that p5 and p95 need: with 7 only the median has an
    // interval, with 60 all three have one.
    for (const int runs : {7, 60}) {
        SCOPED_TRACE(runs);
        const std::vector<std::string> args{"risk", "--runs=" + std::to_string(runs), "--days=8", "--play-hours=1",
                                            "--seed=42"};
        const auto json = jsonOf(with(args, {"--format=json"}));
        const auto csv = testing::csvOf(with(args, {"--format=csv"}));
        const Outcome text = runArgs(args);
        ASSERT_EQ(text.code, 0) << text.err;
        const auto intervals = testing::intervalTable(text.out, "95 % intervals of these percentiles");
        ASSERT_EQ(intervals.size(), json["horizons"].size()) << text.out;
        for (std::size_t h = 0; h < intervals.size(); ++h) {
            const auto& horizon = json["horizons"][h];
            const int day = horizon["day"];
            SCOPED_TRACE(day);
            EXPECT_EQ(intervals[h].label, std::to_string(day));
            const auto& row = csv[static_cast<std::size_t>(day)];  // the header, then day 1, 2, ...
            // Index of the next high. The lows hold a "-" for a withheld percentile but the highs
            // have no entry for it, so the two need separate indices: with 7 runs the median is
            // lows[1] but highs[0].
            std::size_t shown = 0;
            for (std::size_t k = 0; k < 3; ++k) {
                const std::string p = k == 0 ? "p5" : k == 1 ? "p50" : "p95";
                const auto& q = horizon[p];
                const std::string column = p + "CumulativeNetGain";
                // Looks a cell up by column name, so the order of the columns does not matter.
                // ASSERT cannot be used in a lambda that returns a value, so a missing column is
                // reported and "?" returned instead of reading past the header.
                const auto cell = [&](const std::string& name) {
                    const auto at = std::find(csv[0].begin(), csv[0].end(), name);
                    EXPECT_NE(at, csv[0].end()) << name;
                    return at == csv[0].end() ? std::string("?") : row[static_cast<std::size_t>(at - csv[0].begin())];
                };
                // For 7 runs this is 7 < 5, false, for the median and 7 < 59, true, for the
                // others; for 60 runs it is false for all three.
                ASSERT_EQ(q["value"].is_null(), runs < (k == 1 ? 5 : 59)) << p;
                if (q["value"].is_null()) {
                    EXPECT_EQ(intervals[h].lows[k], "-") << p;
                    EXPECT_EQ(cell(column + "Low"), "") << p;
                    continue;
                }
                // The text is compared after the same grouping and rounding, the CSV below at full
                // precision.
                EXPECT_EQ(intervals[h].lows[k], render::groupedNumber(q["low"].get<double>(), 0)) << p;
                ASSERT_LT(shown, intervals[h].highs.size()) << p;
                EXPECT_EQ(intervals[h].highs[shown++], render::groupedNumber(q["high"].get<double>(), 0)) << p;
                EXPECT_EQ(std::stod(cell(column + "Low")), q["low"].get<double>()) << p;
                EXPECT_EQ(std::stod(cell(column + "High")), q["high"].get<double>()) << p;
            }
            // No high may be left over, which would mean that a withheld percentile had printed
            // one.
            EXPECT_EQ(shown, intervals[h].highs.size());
        }
    }
}

TEST(RiskCommand, TextInAPlayersWords) {
    const Outcome o = runArgs(kSmall);
    ASSERT_EQ(o.code, 0) << o.err;
    for (const char* piece : {"7 runs of 8 days, seeds 42 to 48 (repeat with --seed=42)", "Bankroll (軍資金) in cash needed",
                              "Risk of ruin (破産確率) within 8 days", "5,000 yen", "chance ahead", "95 % interval",
                              "In 7 days: too few runs to say what is enough in 95 % of runs (59 needed).",
                              "Too few runs for some figures"})
        EXPECT_NE(o.out.find(piece), std::string::npos) << piece;
    // 60 runs lie between the 59 needed for 95 % and the 299 needed for 99 %, so the text must
    // give the first amount and decline the second.
    const Outcome enough = runArgs({"risk", "--runs=60", "--days=3", "--play-hours=1", "--seed=42"});
    ASSERT_EQ(enough.code, 0) << enough.err;
    EXPECT_NE(enough.out.find("In 3 days, to be 95 % sure of not running short bring"), std::string::npos) << enough.out;
    EXPECT_NE(enough.out.find("too few runs for 99 % (299 needed)"), std::string::npos) << enough.out;
}

TEST(RiskCommand, BadRequestsAreUsageErrors) {
    struct Case { std::vector<std::string> args; const char* reason; };
    const Case cases[] = {
        {{"--runs=0"}, "out of range; it must be from 1 to 100000"},
        {{"--runs=100001"}, "out of range; it must be from 1 to 100000"},
        {{"--runs=5001"}, "risk plays at most 5000000"},
        {{"--bankroll=100,000,5000,x"}, "or several in digits separated by commas"},
        {{"--bankroll=,5000"}, "or several in digits separated by commas"},
        {{"--bankroll=12345678901234"}, "more than the largest bankroll"},
        {{"--precision=0"}, "--precision: '0' is not a plain decimal number above 0"},
        {{"--precision=1e-3"}, "is not a plain decimal number above 0"},
        {{"--threads=0"}, "out of range; it must be from 1 to 1024"},
        {{"--format=xml"}, "xml"},
    };
    // The 1000 days matter to the --runs=5001 case: 5001 × 1000 = 5,001,000 exceeds 5,000,000,
    // though 5001 runs alone are in range. --runs=100001 breaks both limits and must be reported
    // as out of range.
    for (const Case& c : cases) testing::expectUsageError(with({"risk", "--days=1000", "--seed=1"}, c.args), c.reason);
    const Outcome broken = runArgs({"risk", "--exchange-rate=5"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.out, "");
    // The whole message is compared, so a change to either language's wording, or an extra line on
    // standard error, fails here.
    EXPECT_EQ(broken.err, "pachisim: --exchange-rate: 換金率：0<換金率≦4の数字を半角で入れてください (exchange rate: a number above 0 and at most 4)\n");
}

TEST(RiskCommand, DefaultSeedIsShown) {
    const std::vector<std::string> args{"risk", "--runs=2", "--days=2", "--play-hours=0.1"};
    EXPECT_TRUE(jsonOf(with(args, {"--format=json"}))["seed"].is_number_unsigned());
    const Outcome csv = runArgs(with(args, {"--format=csv"}));
    // In CSV the seeds are told on standard error, so that standard output stays a plain table and
    // a run with a default seed can still be repeated.
    EXPECT_NE(csv.err.find("pachisim risk: seeds "), std::string::npos);
    EXPECT_NE(csv.err.find("repeat with --seed="), std::string::npos);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);  // header and two days
}

// "100,000" is one bankroll of 100,000 yen, never 100 and 0.
TEST(RiskCommand, AGroupedAmountIsOneBankroll) {
    // Compare kSmall, where "1000,5000" is two bankrolls: there the digits do not form groups of
    // three.
    const auto risk = jsonOf({"risk", "--runs=2", "--days=2", "--play-hours=1", "--seed=1", "--bankroll=100,000",
                              "--format=json"});
    ASSERT_EQ(risk["cashRuin"].size(), 1u);
    EXPECT_EQ(risk["cashRuin"][0]["bankroll"], 100000);
}

// A precision target gives the same bytes whatever the threads, and stops at a step.
TEST(RiskCommand, PrecisionIsTheSameForAnyThreadCount) {
    // No --runs is given: the precision target decides how many runs are played, and that number
    // must not depend on the threads.
    const std::vector<std::string> args{"risk", "--days=3", "--play-hours=1", "--seed=9", "--precision=5",
                                        "--bankroll=2000"};
    testing::expectSameOutputForThreads(args, {"1", "2", "15"});
    const auto risk = jsonOf(with(args, {"--format=json"}));
    EXPECT_EQ(risk["precision"]["met"], true);
    EXPECT_EQ(risk["precision"]["runs"], risk["runs"]);
    // A precision of 5 means plus or minus 5 percentage points, so the interval may be at most 10
    // points wide, 0.1 as a share.
    EXPECT_LE(risk["cashRuin"][0]["high"].get<double>() - risk["cashRuin"][0]["low"].get<double>(), 0.1);
}

// "/7 runs" is the fixed end of the progress count; the number before it changes as runs finish.
TEST(RiskCommand, ProgressOnlyOnATerminal) { testing::expectProgressOnlyOnATerminal(kSmall, "/7 runs"); }

TEST(RiskCommand, PlotIsWritten) {
    // Seven runs are fewer than the 11 that the quartiles need, so the plot must say that the band
    // is left out.
    testing::expectPlotWritten(kSmall, {"Lowest cash in hand so far over 8 days, 7 runs (seeds 42 to 48)", "Day", "<polyline",
                                        "25th to 75th percentile not drawn: too few runs (11 needed)",
                                        "bankroll 5,000 yen: risk of ruin"});
}

}  // namespace
}  // namespace pachisim::cli
