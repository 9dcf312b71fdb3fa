// Text and JSON of the hall table.

#include "pachisim/render/hall_table.hpp"

#include <vector>

#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/table.hpp"
#include "players.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// Writes a hall table as aligned text, as CSV and as JSON. The cells lie in one flat array, row by
// row: the cells of one exchange rate stand together, one per saved-balls setting. The text and
// the JSON compute indexes into it, while the CSV walks straight through. hallCellTexts rounds
// figures for reading; CSV and JSON write them unrounded. A cell may have no border, and each form
// has its own way to show that.
std::string text(Language l, std::string_view key) { return std::string(message(l, key)); }

// "17.42 (16.90–18.01)", with "or below"/"or above" where the interval reaches the grid's end.
std::string borderText(Language l, const std::optional<analysis::BreakEven>& b) {
    // Without a border a fixed phrase takes the place of the value and its interval.
    if (!b) return text(l, "table.noBorder");
    // Each end is worded on its own, so one interval can be open below, above, on both sides or on
    // neither.
    const std::string low = b->lowAtGridEnd ? message(l, "table.orBelow", {formatFixed(b->low, 1)})
                                            : formatFixed(b->low, 1);
    const std::string high = b->highAtGridEnd ? message(l, "table.orAbove", {formatFixed(b->high, 1)})
                                              : formatFixed(b->high, 1);
    return message(l, "table.border", {formatFixed(b->value, 1), low, high});
}

// "+1,234 ±56".
std::string hourlyText(const analysis::HallCell& cell, double hours) {
    const HallCellTexts t = hallCellTexts(cell, hours);
    return t.hourly + " ±" + t.hourlyError;
}

}  // namespace

// The three border strings stay empty when the cell has no border, so a caller can test for that;
// the hourly strings are always set.
HallCellTexts hallCellTexts(const analysis::HallCell& cell, double playHours) {
    HallCellTexts t;
    if (cell.border) {
        t.border = formatFixed(cell.border->value, 1);
        t.low = formatFixed(cell.border->low, 1);
        t.high = formatFixed(cell.border->high, 1);
    }
    const analysis::ValueStatistics& v = cell.atSpinRate;
    // groupedNumber writes the minus itself, so only a gain needs its sign added; zero gets none.
    t.hourly = (v.hourly > 0 ? "+" : "") + groupedNumber(v.hourly, 0);
    // Two standard errors of the daily mean, brought to one hour: a daily error of 280 over 10
    // hours gives 2 * 280 / 10 = 56. The hourlyError of the CSV and the JSON is a single standard
    // error, 28 in this example.
    t.hourlyError = groupedNumber(2 * v.daily.standardError / playHours, 0);
    return t;
}

std::string hallTableText(const analysis::HallTableResult& t, Language language) {
    const Language l = language;
    const RunParameters& p = t.parameters;
    // The heading names the seeds of the first and the last run. Runs count from 0, so the last is
    // t.runs - 1, and t.runs must be at least 1 or the cast to an unsigned type wraps around.
    std::string out = message(l, "table.heading", {readableNumber(p.spinRate), readableNumber(p.playHours),
                                                   runCount(l, t.runs), dayCount(l, p.dayCount),
                                                   seedRange(l, t.seed, analysis::runSeed(t.seed, static_cast<std::uint64_t>(t.runs - 1)))});
    out += "\n\n";
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < analysis::hallBallsPer100Yen.size(); ++r) {
        // The text form is laid out for exactly two cells per rate, won balls first and cash
        // second: row 3 reads cells 6 and 7. Another saved-balls setting would shift these indexes
        // and need new columns.
        const analysis::HallCell& won = t.cells[2 * r];
        const analysis::HallCell& cash = t.cells[2 * r + 1];
        // 25 is exact in floating point, so comparing with == is reliable here.
        const std::string rate = won.ballsPer100Yen == 25 ? text(l, "table.even")
                                                          : message(l, "table.balls", {readableNumber(won.ballsPer100Yen)});
        // The six entries follow the order of the column headings passed to textTable below.
        rows.push_back({rate, formatFixed(won.exchangeRate, 2), borderText(l, won.border), hourlyText(won, p.playHours),
                        borderText(l, cash.border), hourlyText(cash, p.playHours)});
    }
    out += textTable({text(l, "table.column.rate"), text(l, "table.column.yen"), text(l, "table.column.wonBorder"),
                      text(l, "table.column.wonHourly"), text(l, "table.column.cashBorder"),
                      text(l, "table.column.cashHourly")},
                     rows);
    out += '\n' + text(l, "table.note") + '\n';
    return out;
}

std::string hallTableCsv(const analysis::HallTableResult& t) {
    std::string out = "ballsPer100Yen,exchangeRate,savedBalls,border,low,high,daily,dailyError,hourly,hourlyError,aheadShare\n";
    // The cells' own order is the row order, and each line repeats its rate and saved balls, so it
    // can be read alone.
    for (const analysis::HallCell& c : t.cells) {
        const analysis::ValueStatistics& v = c.atSpinRate;
        out += formatNumber(c.ballsPer100Yen) + ',' + formatNumber(c.exchangeRate) + ',' + formatNumber(c.savedBalls) + ',';
        if (c.border) {
            out += formatNumber(c.border->value) + ',' + formatNumber(c.border->low) + ',' + formatNumber(c.border->high);
        } else {
            // Keeps three empty fields: with the comma before and the one after, four commas stand
            // in a row and the later columns stay aligned.
            out += ",,";
        }
        out += ',' + formatNumber(v.daily.mean) + ',' + formatNumber(v.daily.standardError) + ',' + formatNumber(v.hourly) +
               ',' + formatNumber(v.daily.standardError / t.parameters.playHours) + ',' + formatNumber(v.aheadShare) + '\n';
    }
    return out;
}

// Returns the document as an object, which a caller can still extend or embed; hallTableJson turns
// it into text.
nlohmann::ordered_json hallTableDocument(const analysis::HallTableResult& t) {
    ordered_json rows = ordered_json::array();
    for (std::size_t r = 0; r < analysis::hallBallsPer100Yen.size(); ++r) {
        ordered_json cells = ordered_json::array();
        for (std::size_t c = 0; c < analysis::hallSavedBalls.size(); ++c) {
            // Row times row length plus column: with two settings, row 3 and column 1 give cell 7.
            const analysis::HallCell& cell = t.cells[analysis::hallSavedBalls.size() * r + c];
            // Stays null without a border, so the key is present in each cell.
            ordered_json border = nullptr;
            if (cell.border) {
                border = {{"value", jsonNumber(cell.border->value)},
                          {"low", jsonNumber(cell.border->low)},
                          {"high", jsonNumber(cell.border->high)},
                          {"lowAtGridEnd", cell.border->lowAtGridEnd},
                          {"highAtGridEnd", cell.border->highAtGridEnd}};
            }
            const analysis::ValueStatistics& v = cell.atSpinRate;
            cells.push_back({{"savedBalls", jsonNumber(cell.savedBalls)},
                             {"border", border},
                             {"daily", jsonNumber(v.daily.mean)},
                             {"dailyError", jsonNumber(v.daily.standardError)},
                             {"hourly", jsonNumber(v.hourly)},
                             {"hourlyError", jsonNumber(v.daily.standardError / t.parameters.playHours)},
                             {"aheadShare", jsonNumber(v.aheadShare)}});
        }
        // The rate in yen is derived from the balls: 25 balls per 100 yen are 100 / 25 = 4 yen a
        // ball.
        rows.push_back({{"ballsPer100Yen", jsonNumber(analysis::hallBallsPer100Yen[r])},
                        {"exchangeRate", jsonNumber(100 / analysis::hallBallsPer100Yen[r])},
                        {"cells", cells}});
    }
    // The exchange rate and the saved balls are the table's own, not the player's.
    ordered_json parameters = parametersJson(t.parameters);
    // Erasing an absent key does nothing, so if these names stop matching the keys of
    // parametersJson, the player's values stay in the document without any error.
    parameters.erase("exchangeRate");
    parameters.erase("savedBalls");
    return ordered_json{{"seed", t.seed},
                                     {"runs", t.runs},
                                     {"parameters", parameters},
                                     {"grid", {{"from", t.vary.from}, {"to", t.vary.to}, {"step", t.vary.step}}},
                                     {"rows", rows}};
}

std::string hallTableJson(const analysis::HallTableResult& t) { return documentText(hallTableDocument(t)); }

}  // namespace pachisim::render
