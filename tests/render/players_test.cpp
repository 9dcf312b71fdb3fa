// The outputs of risk, compare and measured from fixed results: the
// player's terms in both languages, every text found in the catalogue, the
// CSV and JSON shapes, and small golden plots.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pachisim/analysis/days.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/compare.hpp"
#include "pachisim/render/measured.hpp"
#include "pachisim/render/risk.hpp"
#include "pachisim/render/svg.hpp"
#include "support/files.hpp"

namespace pachisim::render {
namespace {

// Checks a drawn picture byte for byte against its committed file, so a change in layout, wording
// or number format fails the calling test. In update mode it writes the file instead and compares
// nothing, so a passing run in that mode says nothing about the picture.
void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(PACHISIM_RENDER_GOLDEN_DIR) / name;
    // Only the presence of the variable counts: a value of 0 or an empty one rewrites the files
    // too.
    if (std::getenv("PACHISIM_UPDATE_GOLDEN") != nullptr) {
        // Binary mode keeps the line ends as drawn; text mode would turn them into CR LF on
        // Windows and the files would differ between platforms.
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, testsupport::contentsOf(path)) << "differs from " << path;
}

// The conditions shared by all the fixed results: the defaults but for 2 hours a day and 3 days.
// The other expected numbers below rest on the defaults, such as the 2,500 saved balls worth 7,500
// yen, so a changed default shows up here as well.
ParameterTexts threeDays() {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = "2";
    texts.texts[indexOf(Condition::DayCount)] = "3";
    return texts;
}

// A run's money when its cash and net gains agree (no saved balls).
analysis::RunMoney moneyOf(const std::vector<double>& cash, const std::vector<double>& gains) {
    analysis::RunMoney money;
    // The second amount is the cash plus the gain, so that second minus first gives the same net
    // gain as the last argument. The loop runs over cash, so gains must be at least as long.
    for (std::size_t t = 0; t < cash.size(); ++t) money.addDay({cash[t], cash[t] + gains[t]}, gains[t]);
    return money;
}

// Four hand-made runs of three days.
analysis::RiskResult fixedRisk() {
    // With bankrolls of 1500 and 2500 yen these runs give numbers that can be checked by hand. Run
    // 1 spends 1000 on each day and gets nothing back, so it needs 3000; run 2 needs only 1000;
    // run 3 is 2000 down and then puts in 500, so 2500; run 4 is 1000 up, loses 3000, then needs
    // 1000 more, so 3000. Three of the four need more than 1500, a ruin share of 0.75, and the
    // largest need is 3000.
    const std::vector<analysis::RunMoney> runs = {
        moneyOf({1000, 1000, 1000}, {-1000, -1000, -1000}),
        moneyOf({1000, 0, 0}, {4000, 0, 0}),
        moneyOf({2000, 500, 0}, {-2000, 2500, 0}),
        moneyOf({0, 3000, 1000}, {1000, -3000, 500}),
    };
    analysis::SerialExecutor serial;
    // The 4 given to the plan has to agree with the number of runs above.
    return analysis::summarizeRisk(analysis::planRisk(threeDays(), 4, {1500, 2500}).value(), 11, runs, serial);
}

// Six hand-made pairs of runs of three days.
analysis::CompareResult fixedCompare() {
    // Built field by field instead of simulated, so the steps must keep their order: the
    // statistics and the difference are computed from the runs and come after the loop that fills
    // them.
    analysis::CompareResult c;
    c.plan = analysis::planCompare(threeDays(), {"exchange-rate=3.57", "spin-rate=18"}, 6).value();
    c.seed = 5;
    const double a[6][3] = {{1000, -2000, 500}, {300, 300, 300}, {-5000, 0, 2000},
                            {800, -100, -100}, {2500, 2500, -4000}, {0, 0, 0}};
    // Each row averages above its partner in a, though not on every day: row 1 is lower on day 3
    // (200 against 300) but averages 466.67 against 300. The differences are about 333, 167, 200,
    // 200, 233 and 100, so B is ahead in all six pairs and none is tied.
    const double b[6][3] = {{1300, -1700, 900}, {500, 700, 200}, {-4800, 300, 2100},
                            {900, 200, 100}, {2900, 2700, -3900}, {-200, 100, 400}};
    for (int r = 0; r < 6; ++r)
        c.runs.push_back({analysis::sideRunOf(std::vector<double>(a[r], a[r] + 3)),
                          analysis::sideRunOf(std::vector<double>(b[r], b[r] + 3))});
    // The flag picks the side, false for a and true for b; 3 and 2 repeat the days and the play
    // hours of threeDays and must change with them.
    c.a = analysis::sideStatistics(c.runs, false, 3, 2);
    c.b = analysis::sideStatistics(c.runs, true, 3, 2);
    c.difference = analysis::compareDifference(c.runs);
    return c;
}

// 95 spins for 5000 yen make 19 spins per 1000 yen, above the given break-even of 17.74. The
// inputs are texts, as a user would type them, and planMeasured turns them into numbers.
analysis::MeasuredResult fixedMeasured() {
    analysis::MeasuredRequest request;
    request.texts = threeDays();
    request.spins = "95";
    request.yen = "5000";
    request.breakEven = "17.74";
    const auto plan = analysis::planMeasured(request).value();
    return analysis::measuredPosterior(plan, plan.breakEven);
}

// No catalogue key shows through: every text was found (a key is a
// command's name, a dot and a lower-case letter).
void expectNoKeys(const std::string& text) {
    for (const std::string prefix : {"players.", "risk.", "compare.", "measured."}) {
        // The search goes on one character after each hit, so every occurrence is looked at, not
        // just the first.
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
            const std::size_t next = at + prefix.size();
            // The letter after the dot tells a key from a sentence that ends in the same word:
            // "risk.title" would fail, "risk. The" would not. The length check comes first because
            // the text may end right at the dot.
            EXPECT_FALSE(next < text.size() && text[next] >= 'a' && text[next] <= 'z') << text.substr(at, 40);
        }
    }
}

// Looks for each piece on its own, wherever it stands, so the order of the pieces is not checked.
// A missing one does not stop the loop: all of them are reported in one run.
void expectPieces(const std::string& text, const std::vector<const char*>& pieces) {
    for (const char* piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
}

TEST(PlayersText, PlayerTermsInBothLanguages) {
    const auto risk = fixedRisk();
    const auto compare = fixedCompare();
    const auto measured = fixedMeasured();
    const std::string riskJa = riskText(risk, Language::Japanese), riskEn = riskText(risk, Language::English);
    // Four runs are too few for a 95th percentile: said, not guessed.
    expectPieces(riskJa, {"軍資金", "破産確率", "勝ち試行率", "収支", "円", "3日: 試行の 95 %で足りる額を示すには試行が足りません（59回必要）",
                          "4回の試行の最大", "95 %区間"});
    // 75.0 % is the three of four runs that need more than 1500 yen, with its Wilson interval. The
    // 7,500 yen are 2,500 balls at the default exchange rate of 3 yen.
    expectPieces(riskEn, {"Bankroll", "in cash", "Risk of ruin", "chance ahead", "net gain", "yen",
                          "In 3 days: too few runs to say what is enough in 95 % of runs (59 needed).",
                          "the largest of 4 runs", "too few runs: 59 needed", "75.0 %  30.1 to 95.4 %",
                          "Saved balls are not in these amounts: the hall holds 2,500 saved balls (7,500 yen"});
    const std::string compareJa = compareText(compare, Language::Japanese), compareEn = compareText(compare, Language::English);
    // Six runs take no side.
    expectPieces(compareJa, {"収支", "勝ち試行率", "円", "判定には試行が足りません"});
    // B leads in all six pairs, yet the verdict is still withheld: the shares describe the runs at
    // hand and do not decide the matter.
    expectPieces(compareEn, {"net gain", "yen", "Too few runs for a verdict", "95 % interval",
                             "B ahead in 100.0 %, tied in 0.0 %, behind in 0.0 % (6, 0 and 0 of 6)"});
    const std::string measuredJa = measuredText(measured, Language::Japanese);
    const std::string measuredEn = measuredText(measured, Language::English);
    expectPieces(measuredJa, {"ボーダー", "回転率", "円", "ジェフリーズ事前分布"});
    expectPieces(measuredEn, {"Break-even", "yen", "Jeffreys prior"});
    // The pictures are searched along with the texts, in both languages, since a text can be
    // missing from one language alone.
    for (Language l : {Language::Japanese, Language::English}) {
        for (const std::string& text : {riskText(risk, l), compareText(compare, l), measuredText(measured, l),
                                        riskPlotSvg(risk, l), comparePlotSvg(compare, l), measuredPlotSvg(measured, l)})
            expectNoKeys(text);
    }
}

// Rare tails keep their counts: never a rounded "0.0 %" or "100.0 %".
TEST(PlayersText, RareSharesAreCountedNotRounded) {
    analysis::RiskResult risk = fixedRisk();
    // Only the count of runs is raised; no runs are added. Together with the ruinedRuns set below,
    // this gives any share wanted without simulating 10000 runs.
    risk.runs = 10000;
    struct Case { std::int64_t ruined; const char* en; const char* ja; };
    // The cases sit on both sides of what one decimal can show. 3 of 10000 is 0.03 %, which would
    // round to 0.0 %, and 9995 is 99.95 %, too near to 100.0 %, so both get a bound and their
    // count. 10 is exactly 0.1 % and needs no count; none and all are given as counts alone.
    const Case cases[] = {{0, "0 of 10000", "10000回中0回"},
                          {3, "below 0.1 % (3 of 10000)", "0.1 %未満（10000回中3回）"},
                          {10, "0.1 %", "0.1 %"},
                          {9995, "above 99.9 % (9995 of 10000)", "99.9 %超（10000回中9995回）"},
                          {10000, "10000 of 10000", "10000回中10000回"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ruined);
        // Entry 0 belongs to the first bankroll of the plan, 1500 yen.
        risk.ruin[0].ruinedRuns = c.ruined;
        expectPieces(riskText(risk, Language::English), {c.en});
        expectPieces(riskText(risk, Language::Japanese), {c.ja});
        for (Language l : {Language::Japanese, Language::English}) {
            const std::string text = riskText(risk, l);
            // The leading space matters: without it the search would also hit the end of shares
            // such as 50.0 %.
            EXPECT_EQ(text.find(" 0.0 %"), std::string::npos);
            EXPECT_EQ(text.find("100.0 %"), std::string::npos);
        }
    }
}

TEST(PlayersCsvAndJson, KeysAndExactValues) {
    const auto risk = fixedRisk();
    const std::string csv = riskCsv(risk);
    // The whole header is compared, so a column that is renamed, moved or added fails here.
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "day,aheadShare,aheadShareLow,aheadShareHigh,meanCumulativeNetGain,meanCumulativeNetGainLow,"
              "meanCumulativeNetGainHigh,p5CumulativeNetGain,p5CumulativeNetGainLow,p5CumulativeNetGainHigh,"
              "p25CumulativeNetGain,p25CumulativeNetGainLow,p25CumulativeNetGainHigh,p50CumulativeNetGain,"
              "p50CumulativeNetGainLow,p50CumulativeNetGainHigh,p75CumulativeNetGain,p75CumulativeNetGainLow,"
              "p75CumulativeNetGainHigh,p95CumulativeNetGain,p95CumulativeNetGainLow,p95CumulativeNetGainHigh,"
              "p50CashNeeded,p50CashNeededLow,p50CashNeededHigh,p90CashNeeded,p90CashNeededLow,p90CashNeededHigh,"
              "p95CashNeeded,p95CashNeededLow,p95CashNeededHigh,p99CashNeeded,p99CashNeededLow,p99CashNeededHigh,"
              "largestCashNeeded");
    // Four runs: no percentile has enough runs for its interval, so its cells are empty.
    EXPECT_NE(csv.find("\n1,0.5,0.15003898915214953,0.8499610108478505,500,"), std::string::npos) << csv;
    // Nine percentiles with three cells each stay empty before the last column. The 2000 is the
    // largest need on day 1, from run 3; by day 2 that run already needs 2500.
    EXPECT_NE(csv.find(",,,,,,,,,,,,,,,,,,,,,,,,,,,2000\n"), std::string::npos) << csv;
    const auto json = nlohmann::json::parse(riskJson(risk));
    // Taken from the library at full precision, so the JSON must carry the bounds unrounded,
    // unlike the 30.1 and 95.4 of the text.
    const analysis::Interval ruin = analysis::wilsonInterval(3, 4);
    // The object is compared as a whole: an extra or missing key fails as much as a wrong value.
    EXPECT_EQ(json["cashRuin"][0], (nlohmann::json{{"bankroll", 1500}, {"share", 0.75}, {"low", ruin.low},
                                                   {"high", ruin.high}, {"ruinedRuns", 3}}));
    // A percentile without runs enough is null, not 0, and the runs it needs stand beside it.
    EXPECT_TRUE(json["horizons"][1]["p5"]["value"].is_null());
    EXPECT_EQ(json["horizons"][1]["p5"]["runsNeeded"], 59);
    EXPECT_EQ(json["cashNeeded"]["largest"], 3000.0);
    EXPECT_EQ(json["savedBalls"]["yen"], 7500.0);

    const auto compare = fixedCompare();
    const std::string compareRows = compareCsv(compare);
    EXPECT_EQ(compareRows.substr(0, compareRows.find('\n')), "run,seed,aDailyNetGain,bDailyNetGain,difference");
    // Runs are numbered from 0, so this is the second pair, and its seed is 5 + 1 = 6. The
    // averages are 900/3 and 1400/3; the last digits of the difference come from subtracting those
    // two doubles and are written as they are.
    EXPECT_NE(compareRows.find("\n1,6,300,466.6666666666667,166.66666666666669\n"), std::string::npos) << compareRows;
    const auto c = nlohmann::json::parse(compareJson(compare));
    EXPECT_EQ(c["difference"]["mean"], compare.difference.mean);
    EXPECT_EQ(c["difference"]["verdict"], "tooFewRuns");
    EXPECT_EQ(c["difference"]["tiedRuns"], 0);
    // The changed condition keeps its value as the text that was typed, not as a number.
    EXPECT_EQ(c["vs"][0], (nlohmann::json{{"name", "exchange-rate"}, {"value", "3.57"}}));

    const auto measured = fixedMeasured();
    const std::string row = measuredCsv(measured);
    EXPECT_EQ(row.substr(0, row.find('\n')),
              "spins,yen,balls,measuredSpinRate,median,low90,high90,low95,high95,breakEven,breakEvenError,"
              "aboveBreakEven,expectedDailyNetGain,expectedHourlyResult,moreYen,moreSpins,moreSettledShare");
    // 95 spins for 5000 yen, which is 1250 balls at 4 yen each, give the measured rate of 19.
    EXPECT_NE(row.find("\n95,5000,1250,19,"), std::string::npos) << row;
    // The break-even was given, not estimated, so its error is 0.
    EXPECT_NE(row.find(",17.74,0,"), std::string::npos) << row;
    const auto m = nlohmann::json::parse(measuredJson(measured));
    EXPECT_TRUE(m["expectedDailyNetGain"].is_null());
    // The measured 19 lies above 17.74, so more counting aims to confirm "above".
    EXPECT_EQ(m["moreCounting"]["goal"], "above");
    EXPECT_EQ(m["breakEvenSource"], "given");
}

// How many times `piece` occurs in `text`.
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    // Moving on by one character counts overlapping hits too; the pieces searched for here cannot
    // overlap themselves.
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// The fan chart draws a percentile only with runs enough to state it, as
// the text does; what is not drawn the legend names with the runs it needs,
// on the command line's picture and the page's, in both languages.
TEST(PlayersPlots, FanChartDrawsOnlyPercentilesWithRunsEnough) {
    struct Case {
        std::int64_t runs;
        bool median, quartiles, band;
    };
    // The run counts lie on both sides of the limits 5, 11 and 59. These equal the smallest n for
    // which 0.5, 0.75 and 0.95 to the power n is at most 0.05: 0.75^10 is about 0.056 and 0.75^11
    // about 0.042, so the quartiles appear at 11 and not at 10.
    for (const Case c : {Case{4, false, false, false}, Case{5, true, false, false}, Case{10, true, false, false},
                         Case{11, true, true, false}, Case{58, true, true, false}, Case{59, true, true, true}}) {
        SCOPED_TRACE(c.runs);
        std::vector<analysis::RunMoney> runs;
        for (std::int64_t r = 0; r < c.runs; ++r) {
            // The remainders by 7 and 5 spread cash and gains over the runs in a fixed pattern, so
            // the percentiles differ and the data is the same every time.
            const double cash = static_cast<double>(500 * (r % 7));
            runs.push_back(moneyOf({cash, 1000, cash}, {1000.0 * static_cast<double>(r % 5) - 2000, -500, 0}));
        }
        analysis::SerialExecutor serial;
        const analysis::RiskResult risk =
            analysis::summarizeRisk(analysis::planRisk(threeDays(), c.runs, {1500}).value(), 11, runs, serial);
        // Without a width the command line's picture is drawn; 334 is the width of a page's chart
        // box.
        for (const bool page : {false, true}) {
            const std::string en = page ? riskPlotSvg(risk, Language::English, 334) : riskPlotSvg(risk, Language::English);
            const std::string ja = page ? riskPlotSvg(risk, Language::Japanese, 334) : riskPlotSvg(risk, Language::Japanese);
            SCOPED_TRACE(en);
            // Counting elements relies on the median being the only polyline and the two bands the
            // only polygons in the picture: 59 runs give one and two, 11 runs one and one, 4 runs
            // none.
            EXPECT_EQ(occurrences(en, "<polyline"), c.median ? 1u : 0u);
            EXPECT_EQ(occurrences(en, "<polygon"), (c.quartiles ? 1u : 0u) + (c.band ? 1u : 0u));
            // Each legend line is the opposite of its shape: there once when the shape is
            // withheld, absent when it is drawn.
            EXPECT_EQ(occurrences(en, "median of the runs not drawn: too few runs (5 needed)"), c.median ? 0u : 1u);
            EXPECT_EQ(occurrences(en, "25th to 75th percentile not drawn: too few runs (11 needed)"), c.quartiles ? 0u : 1u);
            EXPECT_EQ(occurrences(en, "5th to 95th percentile not drawn: too few runs (59 needed)"), c.band ? 0u : 1u);
            EXPECT_EQ(occurrences(ja, "5～95パーセンタイルは試行が足りず描いていません（59回必要）"), c.band ? 0u : 1u);
            EXPECT_EQ(occurrences(ja, "25～75パーセンタイルは試行が足りず描いていません（11回必要）"), c.quartiles ? 0u : 1u);
            EXPECT_EQ(occurrences(ja, "試行の中央値は試行が足りず描いていません（5回必要）"), c.median ? 0u : 1u);
        }
    }
}

// The page's charts name the conditions in the page's words; the command
// line's pictures keep theirs (their golden files). Drawn wide, so that
// the line is not wrapped.
TEST(PlayersPlots, PageChartsNameTheConditionsInThePagesWords) {
    const analysis::RiskResult risk = fixedRisk();
    // Analysed from the same parameters as the risk result, so both charts must name the same
    // conditions and one list of pieces serves for both.
    const analysis::DaysReport days = analysis::analyzeDays(risk.parameters, 1);
    for (const std::string& svg : {riskPlotSvg(risk, Language::Japanese, 1600), daysPlotSvg(days, Language::Japanese, 1600)}) {
        const std::string joined = [&] {  // the fitted picture's lines, as one text
            std::string text;
            for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
                // Starts after the end of the opening tag, so attributes are left out and only the
                // visible words are joined.
                const std::size_t from = svg.find('>', at) + 1;
                text += svg.substr(from, svg.find("</text>", from) - from);
            }
            return text;
        }();
        SCOPED_TRACE(joined);
        expectPieces(joined, {"換金率 3 円／玉", "回転率 20 回／千円", "1R出玉 71 玉", "時短中の増減（1回転） 0 玉",
                              "稼働時間 2 時間／日", "貯玉再プレイ上限 2500 玉／日", "閉店時の連チャン 最後まで消化"});
        // Wordings that the page must not show; finding the new words alone would not prove that
        // the old ones are gone.
        for (const char* old : {"大当出玉", "時短増減", "打つ時間", "玉使用", "持ち越し"}) EXPECT_EQ(joined.find(old), std::string::npos) << old;
    }
    for (const std::string& svg : {riskPlotSvg(risk, Language::English, 1600), daysPlotSvg(days, Language::English, 1600)}) {
        std::string joined;
        for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
            const std::size_t from = svg.find('>', at) + 1;
            joined += svg.substr(from, svg.find("</text>", from) - from);
        }
        SCOPED_TRACE(joined);
        expectPieces(joined, {"Balls per round 71 balls", "Play hours 2 hours a day", "A chain at closing", "played out"});
        EXPECT_EQ(joined.find("carry-over"), std::string::npos);
    }
}

// Small fixed plots compared with their committed pictures
// (tests/render/golden/*.svg; PACHISIM_UPDATE_GOLDEN=1 rewrites them).
TEST(PlayersPlots, MatchTheirGoldenFiles) {
    // No width is passed, so these are the command line's pictures. Risk is also kept in Japanese,
    // so that a change in that language's drawing shows up as well.
    expectGolden("risk.svg", riskPlotSvg(fixedRisk(), Language::English));
    expectGolden("compare.svg", comparePlotSvg(fixedCompare(), Language::English));
    expectGolden("measured.svg", measuredPlotSvg(fixedMeasured(), Language::English));
    expectGolden("risk_ja.svg", riskPlotSvg(fixedRisk(), Language::Japanese));
}

// Runs whose differences are one rounding apart (1000/3 and 3000/3 - 2000/3)
// draw one bar, as equal ones do, not a range too narrow to divide.
TEST(PlayersPlots, DifferencesOneRoundingApartDrawOneBar) {
    analysis::CompareResult c;
    c.plan = analysis::planCompare(threeDays(), {"spin-rate=18"}, 2).value();
    // The averages are 0 and 2000/3 for a, 1000/3 and 1000 for b. Both differences are 1000/3 on
    // paper, but the second is reached by a subtraction that rounds.
    const double a[2][3] = {{0, 0, 0}, {2000, 0, 0}};
    const double b[2][3] = {{1000, 0, 0}, {3000, 0, 0}};
    for (int r = 0; r < 2; ++r)
        c.runs.push_back({analysis::sideRunOf(std::vector<double>(a[r], a[r] + 3)),
                          analysis::sideRunOf(std::vector<double>(b[r], b[r] + 3))});
    // Makes sure the case is the one meant: if both differences came out equal, the checks below
    // would pass without testing the narrow range, so the test stops here.
    ASSERT_NE(c.runs[0].b.average - c.runs[0].a.average, c.runs[1].b.average - c.runs[1].a.average);
    c.a = analysis::sideStatistics(c.runs, false, 3, 2);
    c.b = analysis::sideStatistics(c.runs, true, 3, 2);
    c.difference = analysis::compareDifference(c.runs);
    const std::string svg = comparePlotSvg(c, Language::English);
    // A division by a range of almost nothing could put nan into the coordinates; the closing tag
    // shows that the picture was finished.
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace pachisim::render
