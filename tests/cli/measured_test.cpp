// `pachisim measured` as a user meets it: the counts' checks, a given
// break-even or one from a sweep that agrees with `sweep`, output
// independent of the threads, progress, plots.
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

// No --break-even is given, so these arguments make measured find it by a sweep. With 25 spin
// rates and 3 runs at each, that is 75 runs, the total the progress test looks for.
const std::vector<std::string> kSwept{"measured", "--spins=95", "--yen=5000", "--runs=3", "--days=4",
                                      "--play-hours=1", "--seed=42"};

// A precision target stops at the same step, with the same bytes, whatever the threads.
TEST(MeasuredCommand, PrecisionIsTheSameForAnyThreadCount) {
    // The amount is typed with a thousands comma and a yen sign on purpose; the JSON below has to
    // give it back as the number 5000.
    const std::vector<std::string> args{"measured", "--spins=95", "--yen=5,000円", "--days=3", "--play-hours=2",
                                        "--seed=3", "--precision=1"};
    testing::expectSameOutputForThreads(args, {"1", "2", "15"});
    const auto m = jsonOf(with(args, {"--format=json"}));
    EXPECT_EQ(m["yen"], 5000);
    // The target has to be reached, so the outputs compared above come from runs that stopped
    // because of the precision.
    EXPECT_EQ(m["sweep"]["precision"]["met"], true);
}

// A tiny given break-even: beaten "above 99.9 %" (not a rounded 100.0 %),
// nothing more to count, and the break-even shown as it was typed.
TEST(MeasuredCommand, ATinyBreakEvenIsBeatenAndShownAsGiven) {
    for (const char* border : {"0.0000000000000000000000001", "0.000001"}) {
        const Outcome o = runArgs({"measured", "--spins=40", "--yen=2000", std::string("--break-even=") + border});
        ASSERT_EQ(o.code, 0) << o.err;
        // The typed string itself is searched for, so a break-even printed again from its parsed
        // number, in exponent form or rounded to zero, would fail.
        EXPECT_NE(o.out.find(std::string("Break-even (ボーダー): ") + border + " spins per 1000 yen"), std::string::npos)
            << o.out;
        EXPECT_NE(o.out.find("beats the break-even: above 99.9 %"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("More counting is not needed"), std::string::npos) << o.out;
    }
}

TEST(MeasuredCommand, OutputIsByteIdenticalForAnyThreadCount) {
    testing::expectSameOutputForAnyThreadCount(kSwept);
}

// The break-even is that of `sweep --vary=spin-rate=16:40:1` of the same runs.
TEST(MeasuredCommand, BreakEvenFromTheSweep) {
    // The runs, days, hours and seed of the sweep below have to stay equal to those in kSwept, or
    // the two break-evens are no longer comparable.
    const auto m = jsonOf(with(kSwept, {"--format=json"}));
    const auto sweep = jsonOf({"sweep", "--vary=spin-rate=16:40:1", "--runs=3", "--days=4", "--play-hours=1",
                               "--seed=42", "--format=json"});
    // A sweep can end without a break-even, and then there is no "value" to read on the next line,
    // so the test stops here in that case.
    ASSERT_FALSE(sweep["breakEven"].is_null());
    EXPECT_EQ(m["breakEven"], sweep["breakEven"]["value"]);
    EXPECT_EQ(m["breakEvenSource"], "sweep");
    // From 16 to 40 in steps of 1 there are 25 spin rates, and index 4 is the rate 20.
    EXPECT_EQ(m["sweep"]["meanDailyNetGain"].size(), 25u);
    EXPECT_EQ(m["sweep"]["meanDailyNetGain"][4], sweep["grid"][4]["meanDailyNetGain"]);
    EXPECT_TRUE(m["parameters"]["spinRate"].is_null());
    EXPECT_TRUE(m["expectedDailyNetGain"].is_number());
}

// With the break-even given there is no sweep, so the fields that depend on one are null. At 4 yen
// a ball, 10,000 yen is 2500 balls, and 210 spins for it are 21 per 1000 yen.
TEST(MeasuredCommand, GivenBreakEvenPlaysNothing) {
    const auto m = jsonOf({"measured", "--spins=210", "--yen=10000", "--break-even=17.74", "--format=json"});
    EXPECT_EQ(m["spins"], 210);
    EXPECT_TRUE(m["spins"].is_number_integer());
    EXPECT_EQ(m["yen"], 10000);
    EXPECT_EQ(m["balls"], 2500);
    EXPECT_EQ(m["spinRate"]["measured"], 21.0);
    for (const char* key : {"median", "low90", "high90", "low95", "high95"}) EXPECT_TRUE(m["spinRate"][key].is_number()) << key;
    EXPECT_EQ(m["breakEven"], 17.74);
    EXPECT_GT(m["aboveBreakEven"].get<double>(), 0.99);
    EXPECT_TRUE(m["expectedDailyNetGain"].is_null());
    EXPECT_TRUE(m["sweep"].is_null());
    EXPECT_EQ(m["moreCounting"]["yen"], 0.0);
    // Here 18.00 is barely above 17.74 and only 36 spins were counted, so the chance is just 54.6
    // % and the text asks for more counting, unlike the 210 spins above.
    const Outcome text = runArgs({"measured", "--spins=36", "--yen=2000", "--break-even=17.74"});
    ASSERT_EQ(text.code, 0) << text.err;
    for (const char* piece : {"36 spins counted for 2,000 yen (500 balls), 18.00 spins per 1000 yen",
                              "Break-even (ボーダー): 17.74 spins per 1000 yen, as given", "beats the break-even: 54.6 %",
                              "Count about", "Jeffreys prior", "lower bound on the uncertainty"})
        EXPECT_NE(text.out.find(piece), std::string::npos) << piece;
    EXPECT_EQ(text.err, "");
}

TEST(MeasuredCommand, BadCountsAreUsageErrors) {
    struct Case { std::vector<std::string> args; const char* reason; };
    // Each row breaks one rule. For example, 1001 yen does not divide by 4, and 1000 yen buys 250
    // balls, which cannot give 300 spins. 40001 runs at 25 rates would be 1,000,025 runs.
    const Case cases[] = {
        {{"--yen=1000"}, "--spins is required"},
        {{"--spins=20"}, "--yen is required"},
        {{"--spins=-3", "--yen=1000"}, "'-3' is negative"},
        {{"--spins=2.5", "--yen=1000"}, "not a whole number of spins"},
        {{"--spins=20", "--yen=1001"}, "not a multiple of 4 yen"},
        {{"--spins=20", "--yen=0"}, "more than 0"},
        {{"--spins=300", "--yen=1000"}, "more than one spin a ball"},
        {{"--spins=20", "--yen=1000", "--break-even=x"}, "not a plain decimal number"},
        {{"--spins=20", "--yen=1000", "--spin-rate=18"}, "--spin-rate cannot be given to measured"},
        {{"--spins=20", "--yen=1000", "--runs=40001"}, "the break-even sweep plays 25 spin rates × 40001 runs"},
    };
    for (const Case& c : cases) testing::expectUsageError(with({"measured", "--seed=1"}, c.args), c.reason);
    // Play hours out of range are reported differently from the cases above: the exit code is 1,
    // and the whole message, in both languages, is compared.
    const Outcome broken = runArgs({"measured", "--spins=20", "--yen=1000", "--play-hours=21"});
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.err, "pachisim: --play-hours: 打つ時間：０～２０の間の数字を半角で入力してください (play hours: a number above 0 and at most 20)\n");
}

TEST(MeasuredCommand, DefaultSeedAndProgress) {
    const std::vector<std::string> args{"measured", "--spins=20", "--yen=1000", "--runs=1", "--days=2",
                                        "--play-hours=0.1"};
    const Outcome csv = runArgs(with(args, {"--format=csv"}));
    ASSERT_EQ(csv.code, 0) << csv.err;
    // No --seed was given, so standard error has to name the one used, or the result could not be
    // repeated. It stays out of the CSV on standard output.
    EXPECT_NE(csv.err.find("at every spin rate of the break-even sweep (repeat with --seed="), std::string::npos);
    EXPECT_EQ(std::count(csv.out.begin(), csv.out.end(), '\n'), 2);  // header and one row
    const Outcome given = runArgs({"measured", "--spins=20", "--yen=1000", "--break-even=18", "--format=csv"});
    EXPECT_EQ(given.err, "");  // no runs, no seed to show
    testing::expectProgressOnlyOnATerminal(kSwept, "/75 runs");
}

TEST(MeasuredCommand, PlotIsWritten) {
    // The break-even is given, so the plot is drawn from the counts alone; the strings are the
    // title and labels expected in it.
    testing::expectPlotWritten({"measured", "--spins=210", "--yen=10000", "--break-even=17.74"},
                               {"Spin rate after 210 spins for 10,000 yen", "break-even 17.74", "chance above: 99.3 %",
                                "Probability density"});
}

}  // namespace
}  // namespace pachisim::cli
