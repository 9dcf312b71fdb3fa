// `pachisim table` as a user meets it: output independent of the threads,
// every cell the sweep of its own conditions (the same seeds, the same
// figures bit for bit), and its errors.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_runner.hpp"

namespace pachisim::cli {
namespace {

using testing::jsonOf;
using testing::Outcome;
using testing::runArgs;

const std::vector<std::string> kSmall{"table", "--runs=3", "--days=12", "--play-hours=2", "--seed=42"};

TEST(TableCommand, OutputIsByteIdenticalForAnyThreadCount) {
    testing::expectSameOutputForAnyThreadCount(kSmall);
}

// Each cell is the sweep of spin rates with the cell's exchange rate (100 / N,
// written as the shortest text of that double) and saved balls: the same
// border, and at the player's spin rate (on the grid here) the same hourly
// result and error.
TEST(TableCommand, EveryCellIsTheSweepOfItsConditions) {
    const std::vector<std::string> common{"--runs=4", "--days=30", "--play-hours=3", "--seed=4294967294",
                                          "--spin-rate=18.5", "--format=json"};
    std::vector<std::string> args{"table"};
    args.insert(args.end(), common.begin(), common.end());
    const auto table = jsonOf(args);
    ASSERT_EQ(table["rows"].size(), 5u);
    int borders = 0;
    for (const auto& row : table["rows"]) {
        const double balls = row["ballsPer100Yen"];
        EXPECT_EQ(row["exchangeRate"].get<double>(), 100 / balls);
        for (const auto& cell : row["cells"]) {
            char rate[32];
            std::snprintf(rate, sizeof rate, "%.17g", 100 / balls);
            std::vector<std::string> sweepArgs{"sweep", "--vary=spin-rate=15.5:40:0.5", std::string("--exchange-rate=") + rate,
                                               "--saved-balls=" + std::string(cell["savedBalls"].get<double>() > 0 ? "1e9" : "0")};
            sweepArgs.insert(sweepArgs.end(), common.begin(), common.end());
            sweepArgs.erase(std::find(sweepArgs.begin(), sweepArgs.end(), "--spin-rate=18.5"));
            const auto sweep = jsonOf(sweepArgs);
            if (sweep["breakEven"].is_null()) {
                EXPECT_TRUE(cell["border"].is_null());
            } else {
                ++borders;
                EXPECT_EQ(cell["border"]["value"], sweep["breakEven"]["value"]);
                EXPECT_EQ(cell["border"]["low"], sweep["breakEven"]["low"]);
                EXPECT_EQ(cell["border"]["high"], sweep["breakEven"]["high"]);
            }
            for (const auto& value : sweep["grid"]) {
                if (value["value"] != 18.5) continue;
                EXPECT_EQ(cell["hourly"], value["expectedHourlyResult"]);
                EXPECT_EQ(cell["dailyError"], value["standardError"]);
                EXPECT_EQ(cell["daily"], value["meanDailyNetGain"]);
            }
        }
    }
    EXPECT_GE(borders, 3);  // the table checks borders, not only their absence
}

TEST(TableCommand, BadRequestsAreRefusedBeforeAnyRun) {
    const Outcome runs = runArgs({"table", "--runs=0"});
    EXPECT_EQ(runs.code, 2);
    EXPECT_NE(runs.err.find("--runs"), std::string::npos) << runs.err;
    const Outcome rule = runArgs({"table", "--spin-rate=15"});
    EXPECT_EQ(rule.code, 1);
    EXPECT_NE(rule.err.find("回転率"), std::string::npos) << rule.err;
    // The exchange rate and saved balls are the table's own: a bad text there is not read.
    const Outcome ignored = runArgs({"table", "--runs=1", "--days=2", "--play-hours=1", "--seed=1", "--exchange-rate=9"});
    EXPECT_EQ(ignored.code, 0) << ignored.err;
}

}  // namespace
}  // namespace pachisim::cli
