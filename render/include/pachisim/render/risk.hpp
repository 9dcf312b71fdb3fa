// The outputs of a risk analysis: the text a player reads (bankroll
// needed, risk of ruin, chance ahead by horizon), CSV with one row a day,
// JSON with everything exact, and the fan chart of the cumulative net gain.
#pragma once

#include <string>

#include "pachisim/analysis/risk.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render {

std::string riskText(const analysis::RiskResult& risk, Language language);

// day, aheadShare, the mean and percentiles of the cumulative net gain, and
// of the bankroll needed so far; one row per day.
std::string riskCsv(const analysis::RiskResult& risk);

// {"seed", "runs", "parameters", "bankrollNeeded", "ruin", "horizons", "days"}.
std::string riskJson(const analysis::RiskResult& risk);

// The 5th-95th and 25th-75th percentile bands of the cumulative net gain
// over the days, its median, and each bankroll as a line below 0.
std::string riskPlotSvg(const analysis::RiskResult& risk, Language language);

}  // namespace pachisim::render
