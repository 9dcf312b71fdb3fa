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

#include "pachisim/fields.hpp"
#include "pachisim/render/compare.hpp"
#include "pachisim/render/measured.hpp"
#include "pachisim/render/risk.hpp"
#include "support/files.hpp"

namespace pachisim::render {
namespace {

void expectGolden(const std::string& name, const std::string& actual) {
    const std::filesystem::path path = std::filesystem::path(PACHISIM_RENDER_GOLDEN_DIR) / name;
    if (std::getenv("PACHISIM_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    EXPECT_EQ(actual, testsupport::contentsOf(path)) << "differs from " << path;
}

ParameterTexts threeDays() {
    ParameterTexts texts = defaultParameterTexts();
    texts.texts[indexOf(Condition::PlayHours)] = "2";
    texts.texts[indexOf(Condition::DayCount)] = "3";
    return texts;
}

// Four hand-made runs of three days.
analysis::RiskResult fixedRisk() {
    const std::vector<analysis::RunMoney> runs = {
        analysis::runMoney({1000, 1000, 1000}, {-1000, -1000, -1000}),
        analysis::runMoney({1000, 0, 0}, {4000, 0, 0}),
        analysis::runMoney({2000, 500, 0}, {-2000, 2500, 0}),
        analysis::runMoney({0, 3000, 1000}, {1000, -3000, 500}),
    };
    analysis::SerialExecutor serial;
    return analysis::summarizeRisk(analysis::planRisk(threeDays(), 4, {1500, 2500}).value(), 11, runs, serial);
}

// Six hand-made pairs of runs of three days.
analysis::CompareResult fixedCompare() {
    analysis::CompareResult c;
    c.plan = analysis::planCompare(threeDays(), {"exchange-rate=3.57", "spin-rate=18"}, 6).value();
    c.seed = 5;
    const double a[6][3] = {{1000, -2000, 500}, {300, 300, 300}, {-5000, 0, 2000},
                            {800, -100, -100}, {2500, 2500, -4000}, {0, 0, 0}};
    const double b[6][3] = {{1300, -1700, 900}, {500, 700, 200}, {-4800, 300, 2100},
                            {900, 200, 100}, {2900, 2700, -3900}, {-200, 100, 400}};
    for (int r = 0; r < 6; ++r)
        c.runs.push_back({analysis::sideRunOf(std::vector<double>(a[r], a[r] + 3)),
                          analysis::sideRunOf(std::vector<double>(b[r], b[r] + 3))});
    c.a = analysis::sideStatistics(c.runs, false, 3, 2);
    c.b = analysis::sideStatistics(c.runs, true, 3, 2);
    c.difference = analysis::compareDifference(c.runs);
    return c;
}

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
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
            const std::size_t next = at + prefix.size();
            EXPECT_FALSE(next < text.size() && text[next] >= 'a' && text[next] <= 'z') << text.substr(at, 40);
        }
    }
}

void expectPieces(const std::string& text, const std::vector<const char*>& pieces) {
    for (const char* piece : pieces) EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
}

TEST(PlayersText, PlayerTermsInBothLanguages) {
    const auto risk = fixedRisk();
    const auto compare = fixedCompare();
    const auto measured = fixedMeasured();
    const std::string riskJa = riskText(risk, Language::Japanese), riskEn = riskText(risk, Language::English);
    expectPieces(riskJa, {"軍資金", "破産確率", "勝ち試行率", "収支", "円", "3日のあいだ 95 %の確率で足りなくならない軍資金は 3,000 円"});
    expectPieces(riskEn, {"Bankroll", "Risk of ruin", "chance ahead", "net gain", "yen",
                          "To be 95 % sure of not running short in 3 days, bring 3,000 yen"});
    const std::string compareJa = compareText(compare, Language::Japanese), compareEn = compareText(compare, Language::English);
    expectPieces(compareJa, {"収支", "勝ち試行率", "円", "B のほうが良い"});
    expectPieces(compareEn, {"net gain", "yen", "B is better"});
    const std::string measuredJa = measuredText(measured, Language::Japanese);
    const std::string measuredEn = measuredText(measured, Language::English);
    expectPieces(measuredJa, {"ボーダー", "回転率", "円", "ジェフリーズ事前分布"});
    expectPieces(measuredEn, {"Break-even", "yen", "Jeffreys prior"});
    for (Language l : {Language::Japanese, Language::English}) {
        for (const std::string& text : {riskText(risk, l), compareText(compare, l), measuredText(measured, l),
                                        riskPlotSvg(risk, l), comparePlotSvg(compare, l), measuredPlotSvg(measured, l)})
            expectNoKeys(text);
    }
}

TEST(PlayersCsvAndJson, KeysAndExactValues) {
    const auto risk = fixedRisk();
    const std::string csv = riskCsv(risk);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "day,aheadShare,meanCumulativeNetGain,p5CumulativeNetGain,p25CumulativeNetGain,p50CumulativeNetGain,"
              "p75CumulativeNetGain,p95CumulativeNetGain,p50BankrollNeeded,p90BankrollNeeded,p95BankrollNeeded,"
              "p99BankrollNeeded,maxBankrollNeeded");
    EXPECT_NE(csv.find("\n1,0.5,500,-1850,-1250,0,1750,3550,1000,1700,1850,1970,2000\n"), std::string::npos) << csv;
    const auto json = nlohmann::json::parse(riskJson(risk));
    EXPECT_EQ(json["ruin"][0], (nlohmann::json{{"bankroll", 1500}, {"share", 0.75}, {"ruinedRuns", 3}}));
    EXPECT_EQ(json["horizons"][1]["p5"], -2775.0);

    const auto compare = fixedCompare();
    const std::string compareRows = compareCsv(compare);
    EXPECT_EQ(compareRows.substr(0, compareRows.find('\n')), "run,seed,aDailyNetGain,bDailyNetGain,difference");
    EXPECT_NE(compareRows.find("\n1,6,300,466.6666666666667,166.66666666666669\n"), std::string::npos) << compareRows;
    const auto c = nlohmann::json::parse(compareJson(compare));
    EXPECT_EQ(c["difference"]["mean"], compare.difference.mean);
    EXPECT_EQ(c["difference"]["verdict"], "b");
    EXPECT_EQ(c["vs"][0], (nlohmann::json{{"name", "exchange-rate"}, {"value", "3.57"}}));

    const auto measured = fixedMeasured();
    const std::string row = measuredCsv(measured);
    EXPECT_EQ(row.substr(0, row.find('\n')),
              "spins,yen,balls,measuredSpinRate,median,low90,high90,low95,high95,breakEven,aboveBreakEven,"
              "expectedDailyNetGain,expectedHourlyResult,moreYen,moreSpins");
    EXPECT_NE(row.find("\n95,5000,1250,19,"), std::string::npos) << row;
    EXPECT_NE(row.find(",17.74,"), std::string::npos) << row;
    const auto m = nlohmann::json::parse(measuredJson(measured));
    EXPECT_TRUE(m["expectedDailyNetGain"].is_null());
    EXPECT_EQ(m["moreCounting"]["goal"], "above");
    EXPECT_EQ(m["breakEvenSource"], "given");
}

// Small fixed plots compared with their committed pictures
// (tests/render/golden/*.svg; PACHISIM_UPDATE_GOLDEN=1 rewrites them).
TEST(PlayersPlots, MatchTheirGoldenFiles) {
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
    const double a[2][3] = {{0, 0, 0}, {2000, 0, 0}};
    const double b[2][3] = {{1000, 0, 0}, {3000, 0, 0}};
    for (int r = 0; r < 2; ++r)
        c.runs.push_back({analysis::sideRunOf(std::vector<double>(a[r], a[r] + 3)),
                          analysis::sideRunOf(std::vector<double>(b[r], b[r] + 3))});
    ASSERT_NE(c.runs[0].b.average - c.runs[0].a.average, c.runs[1].b.average - c.runs[1].a.average);
    c.a = analysis::sideStatistics(c.runs, false, 3, 2);
    c.b = analysis::sideStatistics(c.runs, true, 3, 2);
    c.difference = analysis::compareDifference(c.runs);
    const std::string svg = comparePlotSvg(c, Language::English);
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
}

}  // namespace
}  // namespace pachisim::render
