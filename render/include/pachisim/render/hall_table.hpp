// The outputs of the hall table: the text a player takes into the hall and
// JSON with everything exact (the same JSON on the command line and the page).
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "pachisim/analysis/hall_table.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render {

// One row per exchange rate: the border and the hourly result at the
// player's spin rate, on won or saved balls and on cash, with their errors.
std::string hallTableText(const analysis::HallTableResult& table, Language language);

// {"seed","runs","parameters","grid":{"from","to","step"},"rows":[{"ballsPer100Yen",
// "exchangeRate","cells":[{"savedBalls","border":{"value","low","high",
// "lowAtGridEnd","highAtGridEnd"} or null,"daily","dailyError","hourly",
// "hourlyError","aheadShare"}]}]}.
std::string hallTableJson(const analysis::HallTableResult& table);
// The same document as JSON, for an answer that holds it.
nlohmann::ordered_json hallTableDocument(const analysis::HallTableResult& table);

// One row per cell: ballsPer100Yen, exchangeRate, savedBalls, border, low,
// high (empty without a border), daily, dailyError, hourly, hourlyError,
// aheadShare.
std::string hallTableCsv(const analysis::HallTableResult& table);

// A cell's figures as the text writes them: the border and its interval's
// ends to 0.1 (empty when there is none), the hourly result with its sign
// and its error (about 95 %, two standard errors) in grouped whole yen.
struct HallCellTexts {
    std::string border, low, high, hourly, hourlyError;
};
HallCellTexts hallCellTexts(const analysis::HallCell& cell, double playHours);

}  // namespace pachisim::render
