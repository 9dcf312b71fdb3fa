// Text, CSV, JSON and the posterior plot of a measured spin rate.

#include "pachisim/render/measured.hpp"

#include <algorithm>

#include "pachisim/fields.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/text.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// An optional double as JSON: null when missing.
ordered_json optionalJson(const std::optional<double>& value) {
    // The test is on presence, not on the number, so an optional that holds 0 is written as a
    // number and only a missing one becomes null.
    return value ? jsonNumber(*value) : ordered_json(nullptr);
}

// An optional double as a CSV cell: empty when missing.
std::string optionalCell(const std::optional<double>& value) { return value ? formatNumber(*value) : std::string(); }

// The swept spin rates, "16" and "40".
std::string firstRate(const analysis::SweepResult& s) { return s.vary.grid.front().text; }
// Both helpers read an end of the grid without a check, so the grid must hold at least one value;
// with exactly one, they return the same text.
std::string lastRate(const analysis::SweepResult& s) { return s.vary.grid.back().text; }

// Returns one line for a given break-even and otherwise two, the finding and then the sweep it
// rests on. There is no line break at the end; measuredText adds it.
std::string breakEvenText(const analysis::MeasuredResult& m, Language l) {
    // Without a sweep, the break-even's own text goes into the message instead of a number
    // formatted here.
    if (!m.sweep) return message(l, "measured.breakEven.given", {m.breakEvenText});
    const analysis::SweepResult& s = *m.sweep;
    // Built before the cases part, because both the found and the missing break-even end with this
    // description of the sweep.
    const std::string sweep = message(l, "measured.sweep", {firstRate(s), lastRate(s), runCount(l, s.runs),
                                                            dayCount(l, s.base.dayCount),
                                                            seedRange(l, s.seed, analysis::lastSeed(s))});
    if (!s.breakEven) {
        // With no break-even found, the sign of the swept means picks the wording. Means of -900,
        // -400 and -50 keep `below` true; a single mean of 0 or more turns it false and selects
        // the "above" message.
        bool below = true;
        for (const analysis::ValueStatistics& v : s.values) below = below && v.daily.mean < 0;
        return message(l, below ? "measured.breakEven.below" : "measured.breakEven.above", {firstRate(s), lastRate(s)}) +
               '\n' + sweep;
    }
    const analysis::BreakEven& b = *s.breakEven;
    // An end of the interval that coincides with the end of the grid is worded as open, "or below"
    // here and "or above" for the high end, since the sweep has no rates beyond it to narrow it
    // down.
    const std::string low = b.lowAtGridEnd ? message(l, "measured.orBelow", {rate(b.low)}) : rate(b.low);
    const std::string high = b.highAtGridEnd ? message(l, "measured.orAbove", {rate(b.high)}) : rate(b.high);
    return message(l, "measured.breakEven.sweep", {rate(b.value), message(l, "compare.range", {low, high})}) + '\n' +
           sweep;
}

// Says how much more counting is needed, in three cases tested in this order: no amount, an amount
// of zero, and a real amount. The goal only matters for the wording of the zero case.
std::string countingText(const analysis::MeasuredResult& m, Language l) {
    const analysis::MoreCounting& more = m.more;
    const bool above = more.goal == analysis::CountingGoal::Above;
    // Has to come first, as the lines below dereference the amount. The message quotes maxMoreYen
    // as the limit.
    if (!more.yen) return message(l, "measured.more.beyond", {yenAmount(l, analysis::maxMoreYen)});
    if (*more.yen == 0) return std::string(message(l, above ? "measured.more.already.above" : "measured.more.already.below"));
    // The spins and the settled share are dereferenced unchecked, so whoever fills in MoreCounting
    // must set both whenever the amount is set and not zero.
    return message(l, "measured.more.settle",
                   {yenAmount(l, *more.yen), groupedNumber(*more.spins, 0), shareText(*more.settled)});
}

// The chance of beating the break-even, said with what it takes in.
std::string chanceText(const analysis::MeasuredResult& m, Language l) {
    using Bound = analysis::MeasuredResult::Bound;
    // Needs aboveBreakEven to be set; measuredText checks that before calling.
    const std::string chance = probabilityText(l, *m.aboveBreakEven);
    // A break-even below the grid is passed by at least as many true rates as the first swept rate
    // is, so the chance is worded as a lower bound; above the grid it is an upper bound for the
    // same reason. Either bound needs m.sweep, whose end rates are quoted. The bounds are tested
    // before the break-even's error, so a bounded chance never gets the "withError" wording.
    if (m.bound == Bound::BelowGrid) return message(l, "measured.above.atLeast", {chance, firstRate(*m.sweep)});
    if (m.bound == Bound::AboveGrid) return message(l, "measured.above.atMost", {chance, lastRate(*m.sweep)});
    if (m.breakEvenError > 0) return message(l, "measured.above.withError", {chance});
    return message(l, "measured.above", {chance});
}

}  // namespace

// Builds the report from top to bottom, where each optional part brings its own line breaks, so
// that leaving one out leaves no gap.
std::string measuredText(const analysis::MeasuredResult& m, Language language) {
    const Language l = language;
    std::string out = message(l, "measured.heading", {formatNumber(m.spins), yenAmount(l, m.yen), formatNumber(m.balls),
                                                      rate(m.measuredRate)}) +
                      "\n\n";
    out += std::string(message(l, "measured.posterior.heading")) + '\n';
    // The rows are collected before they are written, because the padding depends on the widest
    // label.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {std::string(message(l, "measured.median")), rate(m.median)},
        {std::string(message(l, "measured.interval90")), message(l, "compare.range", {rate(m.low90), rate(m.high90)})},
        {std::string(message(l, "measured.interval95")), message(l, "compare.range", {rate(m.low95), rate(m.high95)})},
    };
    std::size_t width = 0;
    // Measured in display columns rather than bytes, since a Japanese label in UTF-8 takes more
    // bytes than columns. Labels 6, 12 and 12 wide give 12, and the values then start 14 columns
    // after the indent.
    for (const auto& row : rows) width = std::max(width, displayWidth(row.first));
    for (const auto& [label, value] : rows) out += labelledRow(label, value, width + 2);

    out += '\n' + breakEvenText(m, l) + '\n';
    // A target of 0 means there is no precision to report on, so neither message is printed.
    if (m.sweep && m.sweep->precision.target > 0)
        out += message(l, m.sweep->precision.met ? "measured.precision.met" : "measured.precision.notMet",
                       {formatNumber(m.sweep->precision.target), runCount(l, m.sweep->precision.runs)}) +
               '\n';
    if (m.aboveBreakEven) out += chanceText(m, l) + '\n';
    // The hourly amount is dereferenced along with the daily one, so the two must be set together.
    if (m.expectedDailyNetGain) {
        out += message(l, "measured.expected", {yenAmount(l, *m.expectedDailyNetGain), yenAmount(l, *m.expectedHourly)}) + '\n';
        // Shares under 0.001 are left out: 0.0004 would read "0.0 %", while 0.001 reads "0.1 %". A
        // set outsideGrid also requires a sweep, whose end rates are quoted.
        if (m.outsideGrid && *m.outsideGrid >= 0.001)
            out += message(l, "measured.outside", {shareText(*m.outsideGrid), firstRate(*m.sweep), lastRate(*m.sweep)}) + '\n';
    } else {
        out += std::string(message(l, "measured.expected.none")) + '\n';
    }
    // With no break-even there is nothing to settle by further counting; the JSON's goal is null
    // in the same case.
    if (m.breakEven) out += '\n' + countingText(m, l) + '\n';
    if (m.sweep) {
        // The parameters describe the sweep's runs, so a given break-even prints none. The spin
        // rate's index is passed along because that condition is the measured quantity here.
        out += '\n' + std::string(message(l, "text.parameters")) + '\n' +
               parametersText(m.parameters, l, static_cast<int>(indexOf(Condition::SpinRate)), "text.measuredValue");
    }
    out += '\n' + std::string(message(l, "measured.note")) + '\n';
    return out;
}

// Writes the header and one data row. The 17 cells are joined by hand in the header's order, so a
// new column has to be added in both places.
std::string measuredCsv(const analysis::MeasuredResult& m) {
    std::string out = "spins,yen,balls,measuredSpinRate,median,low90,high90,low95,high95,breakEven,breakEvenError,"
                      "aboveBreakEven,expectedDailyNetGain,expectedHourlyResult,moreYen,moreSpins,moreSettledShare\n";
    // These nine values are plain doubles and always filled. Each is followed by a comma, so the
    // next cell can be appended directly.
    for (double v : {m.spins, m.yen, m.balls, m.measuredRate, m.median, m.low90, m.high90, m.low95, m.high95})
        out += formatNumber(v) + ',';
    // breakEvenError is not an optional, so its cell follows breakEven; otherwise a missing
    // break-even would appear with an error beside it.
    out += optionalCell(m.breakEven) + ',' + (m.breakEven ? formatNumber(m.breakEvenError) : std::string()) + ',' +
           optionalCell(m.aboveBreakEven) + ',' + optionalCell(m.expectedDailyNetGain) + ',' +
           optionalCell(m.expectedHourly) + ',' + optionalCell(m.more.yen) + ',' + optionalCell(m.more.spins) + ',' +
           optionalCell(m.more.settled) + '\n';
    return out;
}

// Keeps the same top-level keys for each result and writes null where a part does not apply, so a
// reader can look up a key without testing for it first.
nlohmann::ordered_json measuredDocument(const analysis::MeasuredResult& m) {
    ordered_json sweep = nullptr;
    if (m.sweep) {
        const analysis::SweepResult& s = *m.sweep;
        ordered_json values = ordered_json::array(), means = ordered_json::array(), errors = ordered_json::array();
        // Fills three parallel arrays: index g means the same swept rate in each. The grid must
        // therefore have at least as many entries as there are statistics.
        for (std::size_t g = 0; g < s.values.size(); ++g) {
            values.push_back(s.vary.grid[g].value);
            means.push_back(jsonNumber(s.values[g].daily.mean));
            errors.push_back(jsonNumber(s.values[g].daily.standardError));
        }
        ordered_json breakEven = nullptr;
        if (s.breakEven)
            breakEven = {{"value", s.breakEven->value},     {"low", s.breakEven->low},
                         {"high", s.breakEven->high},       {"lowAtGridEnd", s.breakEven->lowAtGridEnd},
                         {"highAtGridEnd", s.breakEven->highAtGridEnd}, {"crossings", s.breakEven->crossings}};
        sweep = {{"seed", s.seed},
                 {"runs", s.runs},
                 {"precision", s.precision.target > 0 ? ordered_json{{"target", jsonNumber(s.precision.target)},
                                                                     {"runs", s.precision.runs},
                                                                     {"met", s.precision.met}}
                                                      : ordered_json(nullptr)},
                 {"spinRates", values},
                 {"meanDailyNetGain", means},
                 {"standardError", errors},
                 {"breakEven", breakEven}};
    }
    // The spin rate is what was measured, not a condition.
    ordered_json parameters = nullptr;
    // The spin rate's key is set to null rather than removed, so the document still names the
    // condition.
    if (m.sweep) {
        parameters = parametersJson(m.parameters);
        parameters[std::string(conditionFields[indexOf(Condition::SpinRate)].key)] = nullptr;
    }
    // A null pointer means no goal and is turned into a JSON null below, because a JSON string
    // cannot be built from a null char pointer.
    const char* goal = !m.breakEven                                    ? nullptr
                       : m.more.goal == analysis::CountingGoal::Above ? "above"
                                                                       : "below";
    // The counts are cast so that they print as 1200 and not 1200.0; a cast would drop a fraction.
    return ordered_json{
        {"spins", static_cast<std::int64_t>(m.spins)},  // whole numbers, checked by the plan
        {"yen", static_cast<std::int64_t>(m.yen)},
        {"balls", static_cast<std::int64_t>(m.balls)},
        {"spinRate",
         {{"measured", m.measuredRate},
          {"median", m.median},
          {"low90", m.low90},
          {"high90", m.high90},
          {"low95", m.low95},
          {"high95", m.high95}}},
        {"breakEven", optionalJson(m.breakEven)},
        {"breakEvenError", m.breakEven ? jsonNumber(m.breakEvenError) : ordered_json(nullptr)},
        {"breakEvenBound", m.bound == analysis::MeasuredResult::Bound::BelowGrid   ? ordered_json("belowSweep")
                           : m.bound == analysis::MeasuredResult::Bound::AboveGrid ? ordered_json("aboveSweep")
                                                                                   : ordered_json(nullptr)},
        {"aboveBreakEven", optionalJson(m.aboveBreakEven)},
        {"posterior", {{"a", m.posterior.a}, {"b", m.posterior.b}}},
        {"breakEvenSource", m.sweep ? "sweep" : "given"},
        {"expectedDailyNetGain", optionalJson(m.expectedDailyNetGain)},
        {"expectedHourlyResult", optionalJson(m.expectedHourly)},
        {"outsideSweepShare", optionalJson(m.outsideGrid)},
        {"moreCounting",
         {{"goal", goal ? ordered_json(goal) : ordered_json(nullptr)},
          {"yen", optionalJson(m.more.yen)},
          {"spins", optionalJson(m.more.spins)},
          {"settledShare", optionalJson(m.more.settled)}}},
        {"parameters", parameters},
        {"sweep", sweep},
    };
}

std::string measuredJson(const analysis::MeasuredResult& m) { return documentText(measuredDocument(m)); }

// Gives the bare probability, without the bound or error wording that chanceText adds, and an
// empty string when there is none.
std::string aboveBreakEvenText(const analysis::MeasuredResult& m, Language l) {
    return m.aboveBreakEven ? probabilityText(l, *m.aboveBreakEven) : std::string();
}

}  // namespace pachisim::render
