// The outputs of a risk analysis: the text a player reads (cash bankroll
// needed, risk of ruin, chance ahead by horizon, each with its interval),
// CSV with one row a day, JSON with everything exact, and the fan chart of
// the lowest cash in hand so far.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "pachisim/analysis/risk.hpp"
#include "pachisim/render/messages.hpp"
#include "pachisim/render/svg.hpp"

namespace pachisim::render {

std::string riskText(const analysis::RiskResult& risk, Language language);

// day, aheadShare, the mean and percentiles of the cumulative net gain, and
// of the cash needed so far, each with its 95 % interval (empty cells where
// the runs are too few); one row per day.
std::string riskCsv(const analysis::RiskResult& risk);

// {"seed", "runs", "precision", "parameters", "savedBalls", "cashNeeded",
// "cashRuin", "horizons", "days"}.
std::string riskJson(const analysis::RiskResult& risk);
// The same document as JSON, for an answer that holds it.
nlohmann::ordered_json riskDocument(const analysis::RiskResult& risk);

// Each bankroll's risk of ruin as the text writes it, with the counts:
// "12.5 %", "0 of 200", "below 0.1 % (1 of 2000)"; one per bankroll.
std::vector<std::string> ruinShareTexts(const analysis::RiskResult& risk, Language language);

// The 5th-95th and 25th-75th percentile bands of each run's lowest cash in
// hand so far (-need_t, what ruin is about) over the days, its median, and
// each bankroll as a line below 0: the runs below it on the last day are
// its risk of ruin, drawn for `width` (svg.hpp).
std::string riskPlotSvg(const analysis::RiskResult& risk, Language language);
std::string riskPlotSvg(const analysis::RiskResult& risk, Language language, int width);

}  // namespace pachisim::render
