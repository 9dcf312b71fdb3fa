// Text, CSV, JSON and the histogram of the comparison.

#include "pachisim/render/compare.hpp"

#include <algorithm>
#include <cmath>

#include "pachisim/fields.hpp"
#include "pachisim/render/escape.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/table.hpp"
#include "players.hpp"
#include "svg_kit.hpp"

namespace pachisim::render {
namespace {

using nlohmann::ordered_json;
using namespace detail;

// A condition's value as the parameter block shows it.
std::string conditionValue(const RunParameters& p, std::size_t i) {
    // Indexes below decimalConditionCount are read as doubles by decimalValue; the rest are whole
    // numbers picked by name. CarryOver is tested for and dayCount is what remains, so a further
    // whole-number condition needs its own branch here or it would print the day count.
    if (i < decimalConditionCount) return formatNumber(decimalValue(p, i));
    return std::to_string(i == indexOf(Condition::CarryOver) ? p.carryOver : p.dayCount);
}

// "spin-rate=20, exchange-rate=3.57", each value as given, as a message
// echoes it; in Japanese "回転率を 20 に、換金率を 3.57 に".
std::string changesText(const analysis::ComparePlan& plan, Language l) {
    // The separator goes in front of a change, and an empty text marks the first one, so one
    // change gets no comma and no change at all gives an empty string.
    std::string text;
    for (const analysis::Change& c : plan.changes) {
        if (l == Language::Japanese)
            text += (text.empty() ? "" : "、") + std::string(conditionFields[c.field].label) + "を " + shownText(c.text) + " に";
        else
            text += (text.empty() ? "" : ", ") + c.name + "=" + shownText(c.text);
    }
    return text;
}

// A share of runs, "81.0 %", its count shown beside it.
std::string shareOf(std::int64_t runs, std::int64_t all) {
    // Both counts are cast before dividing, since integer division would turn a share such as 81
    // of 100 into 0 instead of 0.81. The total must not be zero.
    return shareText(static_cast<double>(runs) / static_cast<double>(all));
}

// A daily amount with one decimal and separators.
std::string daily(double value) { return groupedNumber(value, 1); }

// Builds the "a" and "b" objects of compareDocument from one side's parameters and statistics.
// ordered_json keeps insertion order, so the order of the pairs here is the order of the keys in
// the output.
ordered_json sideJson(const RunParameters& p, const analysis::SideStatistics& s) {
    return {{"parameters", parametersJson(p)},
            {"meanDailyNetGain", jsonNumber(s.daily.mean)},
            {"standardError", jsonNumber(s.daily.standardError)},
            {"meanLow", jsonNumber(s.dailyInterval.low)},
            {"meanHigh", jsonNumber(s.dailyInterval.high)},
            {"expectedHourlyResult", jsonNumber(s.hourly)},
            {"aheadRuns", s.aheadRuns},
            {"aheadShare", s.aheadShare},
            {"aheadLow", jsonNumber(s.aheadInterval.low)},
            {"aheadHigh", jsonNumber(s.aheadInterval.high)}};
}

// These words are the "verdict" values in the JSON, so they stay the same in either language and
// scripts may depend on them. InsideNoise leaves the switch and shares the final return, which
// also gives a value outside the enumeration a defined result.
const char* verdictKey(analysis::Verdict v) {
    switch (v) {
        case analysis::Verdict::BBetter: return "b";
        case analysis::Verdict::ABetter: return "a";
        case analysis::Verdict::TooFewRuns: return "tooFewRuns";
        case analysis::Verdict::Identical: return "identical";
        case analysis::Verdict::InsideNoise: break;
    }
    return "noise";
}

}  // namespace

// Appends the report from top to bottom: heading, conditions, a table of both sides, the
// difference, the verdict and a closing note. The figures are taken from the result as computed;
// this function formats and aligns them, and the wording comes from the catalogue by way of
// message.
std::string compareText(const analysis::CompareResult& c, Language language) {
    const Language l = language;
    const analysis::ComparePlan& plan = c.plan;
    std::string out = message(l, "compare.heading", {runCount(l, plan.runs), dayCount(l, plan.a.dayCount),
                                                     seedRange(l, c.seed, analysis::lastSeed(c))}) +
                      "\n";
    // A target of zero means there is no precision goal to report, so the line is left out;
    // compareDocument applies the same test and writes null.
    if (c.precision.target > 0)
        out += message(l, c.precision.met ? "compare.precision.met" : "compare.precision.notMet",
                       {yenAmount(l, c.precision.target), runCount(l, c.precision.runs)}) +
               '\n';
    out += '\n';

    // The conditions of both sides, the changed ones marked.
    out += std::string(message(l, "compare.conditions")) + '\n';
    // Three parallel lists, with the same index standing for the same condition in each. The
    // values are formatted once here, then measured, compared and printed below.
    std::vector<std::string> labels, as, bs;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        labels.push_back(std::string(conditionFields[i].label) + " (" + std::string(conditionFields[i].unit) + ")");
        as.push_back(conditionValue(plan.a, i));
        bs.push_back(conditionValue(plan.b, i));
    }
    // The value columns start at 1 to leave room for the headings A and B. Widths come from
    // displayWidth and not from size(), because a Japanese character takes several bytes in UTF-8
    // and byte counts would misalign the columns.
    std::size_t labelWidth = 0, aWidth = 1, bWidth = 1;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        labelWidth = std::max(labelWidth, displayWidth(labels[i]));
        aWidth = std::max(aWidth, displayWidth(as[i]));
        bWidth = std::max(bWidth, displayWidth(bs[i]));
    }
    out += "  " + std::string(labelWidth, ' ') + "  " + padLeft("A", aWidth) + "  " + padLeft("B", bWidth) + '\n';
    for (std::size_t i = 0; i < conditionCount; ++i) {
        // The mark compares the formatted texts, so it follows what the reader sees: 18 against 20
        // gets a star, while two values that print alike get none.
        out += "  " + padRight(labels[i], labelWidth) + "  " + padLeft(as[i], aWidth) + "  " + padLeft(bs[i], bWidth) +
               (as[i] != bs[i] ? "  *" : "") + '\n';
    }
    out += message(l, "compare.changes", {changesText(plan, l)}) + "\n\n";

    out += std::string(message(l, "compare.sides.heading")) + '\n';
    std::vector<std::vector<std::string>> rows;
    // The list holds pointers because a braced list copies its elements; this way the statistics
    // stay in c and are only read.
    for (const auto& [name, side] : {std::pair{"A", &c.a}, std::pair{"B", &c.b}}) {
        rows.push_back({name, daily(side->daily.mean),
                        message(l, "compare.range", {daily(side->dailyInterval.low), daily(side->dailyInterval.high)}),
                        daily(side->hourly), countedShare(l, side->aheadRuns, plan.runs),
                        shareRange(l, side->aheadInterval.low, side->aheadInterval.high)});
    }
    // The six headings must stay in step with the six cells pushed above. The first is blank over
    // the names A and B, and the interval heading is used twice, once for the mean and once for
    // the share of runs ahead.
    out += textTable({"", std::string(message(l, "compare.sides.mean")), std::string(message(l, "risk.interval")),
                      std::string(message(l, "compare.sides.hourly")), std::string(message(l, "compare.sides.ahead")),
                      std::string(message(l, "risk.interval"))},
                     rows);

    const analysis::Difference& d = c.difference;
    out += '\n' + std::string(message(l, "compare.difference.heading")) + '\n';
    // Mean and error are formatted first so that both can be padded to the wider one. With one
    // decimal each, their decimal points line up: "1,234.5" is 7 wide, so "87.6" gets three spaces
    // in front.
    const std::string mean = daily(d.mean), error = daily(d.standardError);
    const std::size_t numberWidth = std::max(displayWidth(mean), displayWidth(error));
    // The arguments of the ahead line go by position: the shares for B ahead, tied and behind,
    // then the counts in the same order, then the total. Reordering them would attach figures to
    // the wrong words.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {std::string(message(l, "compare.difference.mean")), padLeft(mean, numberWidth)},
        {std::string(message(l, "compare.difference.error")), padLeft(error, numberWidth)},
        {std::string(message(l, "compare.difference.interval")),
         message(l, "compare.range", {daily(d.low), daily(d.high)})},
        {std::string(message(l, "compare.difference.ahead")),
         message(l, "compare.difference.aheadValue",
                 {shareOf(d.bAheadRuns, plan.runs), shareOf(d.tiedRuns, plan.runs), shareOf(d.bBehindRuns, plan.runs), std::to_string(d.bAheadRuns), std::to_string(d.tiedRuns),
                  std::to_string(d.bBehindRuns), std::to_string(plan.runs)})},
    };
    // The label column is measured from the translated labels, so it fits either language, with
    // two columns added as a gap.
    std::size_t width = 0;
    for (const auto& row : lines) width = std::max(width, displayWidth(row.first));
    for (const auto& [label, value] : lines) out += labelledRow(label, value, width + 2);

    out += '\n';
    const std::string low = yenAmount(l, d.low), high = yenAmount(l, d.high);
    switch (d.verdict) {
        case analysis::Verdict::BBetter:
            out += message(l, "compare.verdict.b", {yenAmount(l, d.mean), low, high});
            break;
        case analysis::Verdict::ABetter:
            // The mean is B - A, so it is negated to state A's advantage: a mean of -1500 is
            // passed as 1500. The interval ends keep the direction B - A.
            out += message(l, "compare.verdict.a", {yenAmount(l, -d.mean), low, high});
            break;
        case analysis::Verdict::InsideNoise:
            out += message(l, "compare.verdict.noise", {low, high});
            break;
        case analysis::Verdict::TooFewRuns:
            // The second figure counts the runs in which the sides differed: 100 runs with 85 ties
            // give 15.
            out += message(l, "compare.verdict.tooFew",
                           {std::to_string(analysis::minVerdictRuns), std::to_string(plan.runs - d.tiedRuns),
                            std::to_string(plan.runs)});
            break;
        case analysis::Verdict::Identical:
            out += std::string(message(l, "compare.verdict.identical"));
            break;
    }
    // None of the verdict branches adds a line break, so the two here end the verdict's line and
    // leave a blank one before the note.
    out += "\n\n" + std::string(message(l, "compare.note")) + '\n';
    return out;
}

// One row per run, numbered from 0, with the seed that runSeed derives for it. Values go through
// formatNumber rather than the one-decimal daily(), and the difference is taken from the stored
// averages, not from the printed columns.
std::string compareCsv(const analysis::CompareResult& c) {
    std::string out = "run,seed,aDailyNetGain,bDailyNetGain,difference\n";
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        const analysis::PairRun& p = c.runs[r];
        out += std::to_string(r) + ',' + std::to_string(analysis::runSeed(c.seed, r)) + ',' + formatNumber(p.a.average) +
               ',' + formatNumber(p.b.average) + ',' + formatNumber(p.b.average - p.a.average) + '\n';
    }
    return out;
}

nlohmann::ordered_json compareDocument(const analysis::CompareResult& c) {
    // Starting from array() matters when nothing is appended: a default-constructed value would be
    // written as null instead of an empty list.
    ordered_json vs = ordered_json::array();
    for (const analysis::Change& change : c.plan.changes) vs.push_back({{"name", change.name}, {"value", change.text}});
    const analysis::Difference& d = c.difference;
    // This list is stored under "runResults", because "runs" is already the number of runs.
    // Entries carry no index, so their order is the run order used by compareCsv.
    ordered_json runs = ordered_json::array();
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
        runs.push_back({{"seed", analysis::runSeed(c.seed, r)},
                        {"aDailyNetGain", jsonNumber(c.runs[r].a.average)},
                        {"bDailyNetGain", jsonNumber(c.runs[r].b.average)}});
    }
    // The precision key is present in both cases, holding an object or null. The null is wrapped
    // in ordered_json so that both arms of the conditional have the same type.
    return ordered_json{
        {"seed", c.seed},
        {"runs", c.plan.runs},
        {"vs", vs},
        {"a", sideJson(c.plan.a, c.a)},
        {"b", sideJson(c.plan.b, c.b)},
        {"difference",
         {{"mean", jsonNumber(d.mean)},
          {"standardError", jsonNumber(d.standardError)},
          {"low", jsonNumber(d.low)},
          {"high", jsonNumber(d.high)},
          {"bAheadShare", d.bAheadShare},
          {"bAheadLow", jsonNumber(d.bAheadInterval.low)},
          {"bAheadHigh", jsonNumber(d.bAheadInterval.high)},
          {"bAheadRuns", d.bAheadRuns},
          {"tiedRuns", d.tiedRuns},
          {"bBehindRuns", d.bBehindRuns},
          {"verdict", verdictKey(d.verdict)},
          {"verdictRunsNeeded", analysis::minVerdictRuns}}},
        {"precision", c.precision.target > 0 ? ordered_json{{"target", jsonNumber(c.precision.target)},
                                                            {"runs", c.precision.runs},
                                                            {"met", c.precision.met}}
                                             : ordered_json(nullptr)},
        {"sameSpins", c.plan.sameSpins},
        {"runResults", runs},
    };
}

// Serialises the document from compareDocument, so the text and the object form share one
// definition of the keys.
std::string compareJson(const analysis::CompareResult& c) { return documentText(compareDocument(c)); }

}  // namespace pachisim::render
