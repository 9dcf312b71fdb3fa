// `pachisim compare` as a user meets it: output independent of the
// threads, each side equal to a sweep of it on the same seeds, the verdict,
// errors and limits, progress, plots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;
using testing::with;

// Several tests below depend on these values. The six runs give the 5 degrees of freedom of the t
// factor, the verdict "tooFewRuns", the "/6 runs" of the progress text and the "(6 runs" of the
// plot title. The order of the two changes fixes vs[1] and the plot's label for B. The seed is
// fixed because outputs of separate invocations are compared with each other.
const std::vector<std::string> kSmall{"compare", "--vs=spin-rate=18", "--vs=saved-balls=0", "--runs=6",
                                      "--days=5", "--play-hours=1", "--seed=42"};

// A precision target stops at the same step, with the same bytes, whatever the threads.
TEST(CompareCommand, PrecisionIsTheSameForAnyThreadCount) {
    // No --runs here: the precision target decides how many runs are done, so the thread count
    // must not influence where it stops.
    const std::vector<std::string> args{"compare", "--vs=spin-rate=21", "--days=5", "--play-hours=1", "--seed=3",
                                        "--precision=200"};
    testing::expectSameOutputForThreads(args, {"1", "2", "15"});
    const auto c = jsonOf(with(args, {"--format=json"}));
    EXPECT_EQ(c["precision"]["met"], true);
    // Half the width of the interval is what the target bounds: an interval from -150 to 250 has a
    // half-width of 200 and just meets it.
    EXPECT_LE((c["difference"]["high"].get<double>() - c["difference"]["low"].get<double>()) / 2, 200);
}

TEST(CompareCommand, OutputIsByteIdenticalForAnyThreadCount) {
    testing::expectSameOutputForAnyThreadCount(kSmall);
}

// Each side is what a sweep of its own conditions gives on the same seeds.
TEST(CompareCommand, EachSideIsASweepOfIt) {
    const std::vector<std::string> common{"--runs=4", "--days=6", "--play-hours=2", "--seed=7", "--format=json"};
    // A takes its rate from the ordinary option and B from --vs, so both ways of setting a
    // condition are compared with the sweep.
    const auto c = jsonOf(with({"compare", "--exchange-rate=4", "--vs=exchange-rate=3.57"}, common));
    // The range 4:4:1 starts and ends at the same value, which makes a grid of one point, read
    // below as grid[0].
    const auto a = jsonOf(with({"sweep", "--vary=exchange-rate=4:4:1"}, common));
    const auto b = jsonOf(with({"sweep", "--vary=exchange-rate=3.57:3.57:1"}, common));
    // The figures are compared exactly, without a tolerance: the same seeds and conditions must go
    // through the same arithmetic in both commands.
    EXPECT_EQ(c["a"]["meanDailyNetGain"], a["grid"][0]["meanDailyNetGain"]);
    EXPECT_EQ(c["a"]["standardError"], a["grid"][0]["standardError"]);
    EXPECT_EQ(c["b"]["meanDailyNetGain"], b["grid"][0]["meanDailyNetGain"]);
    EXPECT_EQ(c["b"]["expectedHourlyResult"], b["grid"][0]["expectedHourlyResult"]);
    EXPECT_EQ(c["b"]["aheadShare"], b["grid"][0]["aheadShare"]);
    EXPECT_EQ(c["a"]["parameters"]["exchangeRate"], 4.0);
    EXPECT_EQ(c["b"]["parameters"]["exchangeRate"], 3.57);
    // Only the exchange rate differs between the sides, and this change must leave the spins
    // shared.
    EXPECT_EQ(c["sameSpins"], true);
    // The size is asserted first because indexing a const JSON array past its end is undefined.
    ASSERT_EQ(c["runResults"].size(), 4u);
    // Run k uses the first seed plus k, so with --seed=7 the fourth run, index 3, has seed 7 + 3 =
    // 10.
    EXPECT_EQ(c["runResults"][3]["seed"], 10);
}

TEST(CompareCommand, JsonHasTheFixedKeys) {
    const auto c = jsonOf(with(kSmall, {"--format=json"}));
    for (const char* key : {"a", "b", "difference", "seed", "runs", "vs"}) EXPECT_TRUE(c.contains(key)) << key;
    for (const char* key : {"meanDailyNetGain", "standardError", "expectedHourlyResult"}) EXPECT_TRUE(c["a"].contains(key)) << key;
    for (const char* key : {"mean", "standardError", "low", "high", "bAheadShare"})
        EXPECT_TRUE(c["difference"].contains(key)) << key;
    const auto& d = c["difference"];
    // Student's t with 5 degrees of freedom for 6 runs, not 2 standard errors.
    EXPECT_EQ(d["low"].get<double>(), d["mean"].get<double>() - 2.5705818356363155 * d["standardError"].get<double>());
    // Six runs are too few whatever the difference is; the text test below places the limit
    // between nine and ten.
    EXPECT_EQ(d["verdict"], "tooFewRuns");
    for (const char* key : {"tiedRuns", "bBehindRuns", "bAheadLow", "bAheadHigh"}) EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_EQ(c["vs"][1]["name"], "saved-balls");
    // The value is echoed as the string that was typed, while the parameters of a side hold it as
    // a number.
    EXPECT_EQ(c["vs"][1]["value"], "0");
}

// A value that is not UTF-8 is read as far as its rule reads it, and the
// JSON that echoes it stays well-formed, with U+FFFD in place of the bad bytes.
TEST(CompareCommand, AValueThatIsNotUtf8GivesWellFormedJson) {
    // The byte CD opens a two-byte UTF-8 character and cannot continue one, so both bytes are bad.
    const Outcome o = runArgs({"compare", "--vs=spin-rate=19\xcd\xcd", "--runs=2", "--days=2", "--seed=1", "--format=json"});
    ASSERT_EQ(o.code, 0) << o.err;
    // The parser throws on ill-formed UTF-8, so parsing the output is already part of the check.
    const auto c = nlohmann::json::parse(o.out);
    // Five bytes are "19" and the three bytes of one U+FFFD.
    EXPECT_EQ(c["vs"][0]["value"].get<std::string>().substr(0, 5), "19\xef\xbf\xbd");
    EXPECT_EQ(c["b"]["parameters"]["spinRate"], 19.0);
}

TEST(CompareCommand, SaysWhichIsBetter) {
    // A keeps the default spin rate of 20, so 22 puts B above it and 18 below. Ten runs are enough
    // for a verdict.
    const Outcome better = runArgs({"compare", "--vs=spin-rate=22", "--runs=10", "--days=20", "--play-hours=2", "--seed=3"});
    ASSERT_EQ(better.code, 0) << better.err;
    EXPECT_NE(better.out.find("B is better, by about"), std::string::npos) << better.out;
    EXPECT_NE(better.out.find("B is A with spin-rate=22"), std::string::npos);
    const Outcome worse = runArgs({"compare", "--vs=spin-rate=18", "--runs=10", "--days=20", "--play-hours=2", "--seed=3"});
    EXPECT_NE(worse.out.find("A is better, by about"), std::string::npos) << worse.out;
    // 20.0 equals the default as a number, so the sides are the same. This message wins over the
    // one for too few runs, although there are only three.
    const Outcome same = runArgs({"compare", "--vs=spin-rate=20.0", "--runs=3", "--days=2", "--play-hours=1", "--seed=3"});
    EXPECT_NE(same.out.find("A and B are the same conditions"), std::string::npos) << same.out;
    // The same request as the first one with one run less, which is enough to withhold the
    // verdict.
    const Outcome few = runArgs({"compare", "--vs=spin-rate=22", "--runs=9", "--days=20", "--play-hours=2", "--seed=3"});
    EXPECT_NE(few.out.find("Too few runs for a verdict"), std::string::npos) << few.out;
}

TEST(CompareCommand, BadRequestsAreUsageErrors) {
    struct Case { std::vector<std::string> args; const char* reason; };
    const Case cases[] = {
        {{"--runs=3"}, "--vs is required"},
        {{"--vs=spin-rate=15"}, "--vs: spin-rate=15 breaks the rule of its field: 回転率"},
        {{"--vs=days=10"}, "days cannot differ"},
        {{"--vs=speed=2"}, "unknown condition 'speed'"},
        {{"--vs=spin-rate"}, "--vs expects NAME=VALUE"},
        {{"--vs=spin-rate=18", "--vs=spin-rate=19"}, "changed twice"},
        {{"--vs=spin-rate=18", "--runs=1"}, "out of range; it must be from 2 to 100000"},
        {{"--vs=spin-rate=18", "--threads=2000"}, "out of range; it must be from 1 to 1024"},
    };
    // The case's arguments follow a common start, and the reason is only a fragment of the
    // message.
    for (const Case& c : cases) testing::expectUsageError(with({"compare", "--seed=1"}, c.args), c.reason);
    // A bad value among the ordinary conditions exits with 1, unlike a bad value in --vs, which is
    // a usage error.
    const Outcome broken = runArgs({"compare", "--vs=spin-rate=18", "--days=1001"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err, "pachisim: --days: 日数：１～１０００の整数を半角で入力してください (days: a whole number from 1 to 1000)\n");
}

TEST(CompareCommand, DefaultSeedAndProgress) {
    const std::vector<std::string> args{"compare", "--vs=spin-rate=18", "--runs=2", "--days=2", "--play-hours=0.1"};
    const Outcome csv = runArgs(with(args, {"--format=csv"}));
    // Without --seed the seeds are named on stderr, so that stdout holds nothing but the CSV.
    EXPECT_NE(csv.err.find("pachisim compare: seeds "), std::string::npos) << csv.err;
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 3);  // header and two runs
    testing::expectProgressOnlyOnATerminal(kSmall, "/6 runs");
}

TEST(CompareCommand, PlotIsWritten) {
    // The minus sign in the title is the character U+2212, not an ASCII hyphen.
    testing::expectPlotWritten(kSmall, {"Difference B − A of the average daily net gain, run by run (6 runs, same seeds)",
                                        "B: spin-rate=18, saved-balls=0", "Runs", "<rect"});
}

}  // namespace
}  // namespace pachisim::cli
