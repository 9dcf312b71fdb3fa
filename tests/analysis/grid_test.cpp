// The --vary grid: values in exact decimal, each the double of its text,
// and the reason of every refused --vary text.
#include "pachisim/analysis/grid.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pachisim::analysis {
namespace {

std::vector<std::string> texts(const Vary& vary) {
    std::vector<std::string> t;
    for (const GridValue& g : vary.grid) t.push_back(g.text);
    return t;
}

// Grid values are FROM + i * STEP in decimal, up to TO.
TEST(VaryOption, GridValuesInDecimal) {
    struct Case { const char* vary; int field; std::vector<std::string> grid; };
    const Case cases[] = {
        {"spin-rate=16:18:0.5", 1, {"16", "16.5", "17", "17.5", "18"}},
        {"exchange-rate=0.1:0.3:0.1", 0, {"0.1", "0.2", "0.3"}},
        {"support-delta=-1:1:0.75", 3, {"-1", "-0.25", "0.5"}},  // TO off the grid is left out
        {"play-hours=12:12:1", 4, {"12"}},
        {"saved-balls=+0:.5:.25", 5, {"0", "0.25", "0.5"}},
        {"balls-per-round=0:200:100", 2, {"0", "100", "200"}},
        {"spin-rate=16.50:17:0.25", 1, {"16.5", "16.75", "17"}},
        {"support-delta=-0.5:-0.5:1", 3, {"-0.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vary);
        const Vary vary = parseVary(c.vary).value();
        EXPECT_EQ(vary.field, c.field);
        EXPECT_EQ(texts(vary), c.grid);
    }
}

// Each value reads exactly as the same text typed into its option would.
TEST(VaryOption, ValuesAreTheDoublesOfTheirTexts) {
    const Vary vary = parseVary("exchange-rate=0.1:0.3:0.1").value();
    ASSERT_EQ(vary.grid.size(), 3u);
    EXPECT_EQ(vary.grid[2].value, 0.3);  // not 0.1 + 0.1 + 0.1
    for (const GridValue& g : vary.grid) EXPECT_EQ(g.value, parseDecimalText(g.text));
    EXPECT_EQ(vary.decimals, 1);
    EXPECT_EQ(parseVary("spin-rate=16.50:17:0.25").value().decimals, 2);
}

TEST(VaryOption, LargestGridIsAllowed) {
    EXPECT_EQ(parseVary("saved-balls=0:999:1").value().grid.size(), kMaxGridValues);
}

TEST(VaryOption, BadVaryTextsAreUsageErrorsWithTheirReason) {
    struct Case { const char* vary; const char* reason; };
    const Case cases[] = {
        {"", "NAME=FROM:TO:STEP"},                              // nothing
        {"spin-rate", "NAME=FROM:TO:STEP"},                     // no range
        {"speed=1:2:1", "unknown parameter 'speed'"},           // not a parameter
        {"days=1:2:1", "unknown parameter 'days'"},             // an integer parameter
        {"spin-rate=16:22", "NAME=FROM:TO:STEP"},               // no step
        {"spin-rate=16:22:1:2", "NAME=FROM:TO:STEP"},           // one part too many
        {"spin-rate=16:22:0", "STEP must be greater than 0"},   // zero step
        {"spin-rate=16:22:-0.5", "STEP must be greater than 0"},// negative step
        {"spin-rate=22:16:1", "must not be less than FROM"},    // backwards
        {"spin-rate=1e1:20:1", "'1e1' is not a plain decimal"}, // exponent
        {"spin-rate= 16:20:1", "' 16' is not a plain decimal"}, // space
        {"spin-rate=.:20:1", "'.' is not a plain decimal"},     // lone point
        {"spin-rate=16::1", "'' is not a plain decimal"},       // empty part
        {"spin-rate=16:1016:1", "1001 grid values"},            // one value too many
        {"spin-rate=0:1e15:1", "is not a plain decimal"},       // exponent in TO
        {"spin-rate=16:999999999999999999:1", "'999999999999999999' has too many digits"},
        {"spin-rate=16.00000000000000000001:17:1", "'16.00000000000000000001' has too many digits"},
        // Each fits alone; the step's decimals are what make FROM and TO too long.
        {"spin-rate=16:17:0.0000000000000001",
         "'0.0000000000000001' has too many decimals: with its 16 decimals, 16 takes 18 digits (at most 15"},
        {"spin-rate=16.0000000000001:170:1", "'16.0000000000001' has too many decimals: with its 13 decimals, 170 takes 16 digits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vary);
        const auto vary = parseVary(c.vary);
        ASSERT_FALSE(vary.ok()) << "accepted";
        EXPECT_EQ(vary.error().kind, ErrorKind::Usage);
        EXPECT_NE(vary.error().message.find(c.reason), std::string::npos) << vary.error().message;
    }
}

}  // namespace
}  // namespace pachisim::analysis
