// Text outputs of the run, the days and the sweep, in the language asked
// for; every sentence, heading and column title comes from the catalogue.

#include "pachisim/render/text.hpp"

#include <algorithm>

#include "columns.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/table.hpp"
#include "quantiles.hpp"

namespace pachisim::render {
namespace {

// One labelled line of a block: "  label         value unit", and in
// English the name of what it is beside the unit.
std::string labelledLine(std::string_view label, const std::string& value, std::string_view unit,
                         const std::string& english = {}) {
    // Two spaces, 14 for the label, 8 for the value and a space make 25 columns, which leaves the
    // unit 12 before the English name. parametersText repeats the widths 14 and 37 for the swept
    // condition, so they must change together.
    std::string line = "  " + padRight(label, 14) + padLeft(value, 8) + ' ' + std::string(unit);
    if (!english.empty()) line = padRight(line, 37) + "  " + english;
    return line + '\n';
}

// The name shown beside a form's label: in English only.
std::string nameBeside(const std::string& name, Language language) {
    // An empty name tells labelledLine to leave out its last column.
    return language == Language::English ? name : std::string();
}

// Puts the run's results first, then one labelled row for each statistic and a closing note.
// dayCount is used only as the total beside the number of winning days.
std::string daysSummaryText(const analysis::DaysSummary& s, std::int32_t dayCount, Language language) {
    const auto text = [language](std::string_view key) { return message(language, key); };
    // The arguments are views, mostly of temporary strings such as those of std::to_string. These
    // live until the end of the calling statement, so the list may be used in the call but not
    // kept.
    const auto with = [language](std::string_view key, std::initializer_list<std::string_view> arguments) {
        return message(language, key, arguments);
    };
    std::string out;
    const auto row = [&](std::string_view label, const std::string& value) {
        out += "  " + padRight(label, 21) + value + '\n';
    };
    out += resultsText(s.results, language);
    out += '\n';
    row(text("text.summary.worstDay"),
        with("text.summary.worstDayValue", {std::to_string(s.worstDay), formatFixed(s.worstNetGain, 0)}));
    // The share is a fraction and is shown in percent: 0.625 reads 62.5.
    row(text("text.summary.winningDays"),
        with("text.summary.winningDaysValue",
             {formatFixed(s.winningShare * 100, 1), std::to_string(s.winningDays), std::to_string(dayCount)}));
    // Joins the percentiles into one argument of the form "p5 -31000  p50 -4000", with two spaces
    // before each one but the first.
    std::string percentiles;
    for (std::size_t k = 0; k < analysis::dayPercentiles.size(); ++k) {
        percentiles += (k ? "  " : "") + std::string("p") + std::to_string(analysis::dayPercentiles[k]) + " " +
                       formatFixed(s.percentiles[k], 0);
    }
    row(text("text.summary.dailyNetGain"), with("text.summary.dailyNetGainValue", {percentiles}));
    const analysis::Drawdown& d = s.drawdown;
    // Without a drawdown there are no peak and trough days to name, so a plain sentence takes the
    // place of the figures. It is made a std::string because both sides of the choice need one
    // type.
    row(text("text.summary.drawdown"),
        d.amount > 0 ? with("text.summary.drawdownValue",
                            {formatFixed(d.amount, 0), std::to_string(d.peakDay), formatFixed(d.peakValue, 0),
                             std::to_string(d.troughDay), formatFixed(d.troughValue, 0)})
                     : std::string(text("text.summary.noDrawdown")));
    row(text("text.summary.meanNetGain"), with("text.summary.meanNetGainValue", {formatFixed(s.meanNetGain, 1)}));
    row(text("text.summary.hourly"), with("text.summary.hourlyValue", {formatFixed(s.hourly, 1)}));
    out += '\n' + std::string(text("text.summary.note")) + '\n';
    return out;
}

// The swept condition as a text names it: its option name in English
// ("spin-rate"), the form's label in Japanese (回転率).
std::string sweptName(const analysis::Vary& vary, Language language) {
    return language == Language::Japanese ? std::string(conditionFields[static_cast<std::size_t>(vary.field)].label)
                                          : vary.name;
}

// An amount of the analysis texts: thousands separated ("-4,021.2").
std::string amount(double value, int decimals) { return groupedNumber(value, decimals); }

// "Break-even spin-rate: 19.274 (95 % interval: 19.10 to 19.45)" or why there is none.
std::string breakEvenSentence(const analysis::SweepResult& s, Language language) {
    const std::string name = sweptName(s.vary, language);
    if (!s.breakEven) {
        // Without a crossing the means lie on one side of zero, and this finds out which. A single
        // mean of 0 or more is enough for the wording "stays above".
        bool below = true;
        for (const analysis::ValueStatistics& v : s.values) below = below && v.daily.mean < 0;
        return message(language, below ? "text.sweep.staysBelow" : "text.sweep.staysAbove",
                       {s.vary.grid.front().text, s.vary.grid.back().text});
    }
    const analysis::BreakEven& b = *s.breakEven;
    // The break-even of the spin rate is the border (ボーダー).
    std::string text =
        s.vary.field == static_cast<int>(indexOf(Condition::SpinRate))
            ? message(language, "text.sweep.border", {breakEvenValueText(s, b.value), breakEvenIntervalText(s, b, language)})
            : message(language, "text.sweep.breakEven",
                      {name, breakEvenValueText(s, b.value), breakEvenIntervalText(s, b, language)});
    // The sentence above names one break-even, so when the curve crosses zero more than once a
    // second line gives the number of crossings.
    if (b.crossings > 1) text += '\n' + message(language, "text.sweep.crossings", {std::to_string(b.crossings)});
    return text;
}

}  // namespace

// Lists the conditions in the order of conditionFields. variedField is the index of the one whose
// value is replaced by the text of variedKey; a number that is no condition's index, such as -1,
// leaves every value in place.
std::string parametersText(const RunParameters& p, Language language, int variedField, std::string_view variedKey) {
    std::string out;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const std::string english = nameBeside(conditionName(i, language), language);
        if (static_cast<int>(i) == variedField) {  // no value, so no unit
            std::string line = "  " + padRight(conditionFields[i].label, 14) + std::string(message(language, variedKey));
            out += (english.empty() ? line : padRight(line, 37) + "  " + english) + '\n';
            continue;
        }
        // The decimal conditions come first in the order, so a lower index is read with
        // decimalValue. Of the rest, the carry-over is tested for and anything else is taken as
        // the day count; a further whole-number condition would need its own case here.
        const std::string value = i < decimalConditionCount ? readableNumber(decimalValue(p, i))
                                  : std::to_string(i == indexOf(Condition::CarryOver) ? p.carryOver : p.dayCount);
        out += labelledLine(conditionFields[i].label, value, conditionFields[i].unit, english);
    }
    return out;
}

std::string resultsText(const RunResults& r, Language language) {
    std::string out;
    // The figures come in the order of figureFields, so one index k joins the value with its
    // label, unit and name.
    const auto figures = figuresInOrder(r);
    for (std::size_t k = 0; k < figureCount; ++k)
        out += labelledLine(figureFields[k].label, std::to_string(figures[k]), figureFields[k].unit,
                            nameBeside(figureName(k, language), language));
    return out;
}

std::string conditionName(std::size_t field, Language language) {
    return std::string(message(language, "glossary." + std::string(conditionFields[field].option)));
}

// Figures and conditions share the "glossary." prefix, so a figure's key that equals a condition's
// option would read the same entry.
std::string figureName(std::size_t figure, Language language) {
    return std::string(message(language, "glossary." + std::string(figureFields[figure].key)));
}

std::string ruleText(int rule, Language language) {
    std::string text(ruleMessage(rule));
    // A rule number below conditionCount is also the index of the condition it is about, which is
    // how its name and reading are found. Other numbers get the bare message, and the test for
    // negative ones must come before the cast to an unsigned type.
    if (language != Language::English || rule < 0 || static_cast<std::size_t>(rule) >= conditionCount) return text;
    const std::size_t field = static_cast<std::size_t>(rule);
    return text + ' ' +
           message(language, "rule.reading",
                   {conditionName(field, language),
                    message(language, "rule." + std::string(conditionFields[field].option))});
}

// Finds the rule messages inside a longer text and replaces each with its form from ruleText,
// which adds the English reading. Text in another language is returned unchanged.
std::string withRuleReadings(const std::string& text, Language language) {
    if (language != Language::English) return text;
    std::string out = text;
    for (int rule = 0; rule < static_cast<int>(conditionCount); ++rule) {
        const std::string_view form = ruleMessage(rule);
        const std::string read = ruleText(rule, language);
        // The replacement begins with the message itself, so the search goes on behind it;
        // starting again at the same place would find it for ever. A message at 5 replaced by 40
        // bytes makes the search continue at 45.
        for (std::size_t at = out.find(form); at != std::string::npos; at = out.find(form, at + read.size()))
            out.replace(at, form.size(), read);
    }
    return out;
}

// The opening shared by the run's and the days' texts. It ends with the line break of the last
// condition, so the one '\n' that the callers add makes an empty line.
std::string runHeading(const RunParameters& parameters, std::uint32_t seed, Language language) {
    return message(language, "text.runHeading",
                   {countedMessage(language, "count.day", parameters.dayCount), std::to_string(seed)}) +
           "\n\n" + std::string(message(language, "text.parameters")) + '\n' + parametersText(parameters, language);
}

std::string runText(std::uint32_t seed, const RunParameters& parameters, const RunResults& results,
                    Language language) {
    return runHeading(parameters, seed, language) + '\n' + std::string(message(language, "text.results")) + '\n' +
           resultsText(results, language);
}

std::string daysText(const analysis::DaysReport& report, Language language) {
    std::vector<std::string> headings;
    for (const detail::DayColumn& c : detail::dayColumns) headings.emplace_back(message(language, c.heading));
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        std::vector<std::string> row;
        // The headings and the cells both come from dayColumns, so a column added there appears in
        // both at the same place. The cumulative amounts are read by the day's index and must be
        // as many as the days.
        for (const detail::DayColumn& c : detail::dayColumns)
            row.push_back(readableNumber(c.value(report.days[i], report.cumulative[i])));
        rows.push_back(std::move(row));
    }
    return runHeading(report.parameters, report.seed, language) + '\n' +
           std::string(message(language, "text.daysHeading")) + '\n' + textTable(headings, rows) + '\n' +
           std::string(message(language, "text.summary")) + '\n' +
           daysSummaryText(report.summary, report.parameters.dayCount, language);
}

// Shows two decimals more than the swept values have: with one decimal, 19.2738 reads 19.274. The
// chart uses this function too, so both show the same number.
std::string breakEvenValueText(const analysis::SweepResult& s, double value) {
    return formatFixed(value, s.vary.decimals + 2);
}

std::string breakEvenIntervalText(const analysis::SweepResult& s, const analysis::BreakEven& b, Language language) {
    const std::string low = breakEvenValueText(s, b.low), high = breakEvenValueText(s, b.high);
    // An end of the interval that lies at the end of the grid is only a limit of what was swept,
    // so it is worded as that value "or below" or "or above" instead of as an exact bound.
    return message(language, "text.interval",
                   {b.lowAtGridEnd ? message(language, "text.interval.orBelow", {low}) : low,
                    b.highAtGridEnd ? message(language, "text.interval.orAbove", {high}) : high});
}

std::vector<std::string> sweepRowTexts(const analysis::SweepResult& s, std::size_t g, Language language) {
    const analysis::ValueStatistics& v = s.values[g];
    // The cells must keep the order of the headings that sweepText gives its first table, with
    // percentiles 0, 1 and 2 under p5, p50 and p95. textTable drops cells beyond the last heading
    // without a word, so a new column has to be added in both places.
    return {s.vary.grid[g].text, amount(v.daily.mean, 1), amount(v.daily.standardError, 1), amount(v.hourly, 1),
            detail::quantileCell(v.percentiles[0]), detail::quantileCell(v.percentiles[1]),
            detail::quantileCell(v.percentiles[2]),
            message(language, "text.sweep.aheadValue", {formatFixed(v.aheadShare * 100, 1)})};
}

// Builds the whole report from top to bottom: what was swept, the fixed conditions, the table of
// means, the percentiles' intervals, the means of the figures and the break-even. Each block
// starts with its own '\n', which gives the empty line between them.
std::string sweepText(const analysis::SweepResult& s, Language language) {
    const analysis::Vary& vary = s.vary;
    const std::string name = sweptName(vary, language);
    const std::int32_t days = s.base.dayCount;
    // The copy to std::string lets the result be joined with + to the line breaks and headings
    // below.
    const auto text = [language](std::string_view key) { return std::string(message(language, key)); };
    std::string out =
        message(language, "text.sweep.heading",
                {name, vary.from, vary.to, vary.step,
                 countedMessage(language, "count.value", static_cast<long long>(vary.grid.size())),
                 countedMessage(language, "count.run", s.runs), countedMessage(language, "count.day", days)}) +
        '\n';
    out += message(language, "text.sweep.seeds", {std::to_string(s.seed), std::to_string(analysis::lastSeed(s))}) +
           "\n";
    // A target of 0 means that no precision was asked for, and the line is left out.
    if (s.precision.target > 0) {
        // With the spin rate swept, the precision is worded for the border, the same name that
        // breakEvenSentence gives its break-even; otherwise it is worded for the mean.
        const bool border = static_cast<std::size_t>(vary.field) == indexOf(Condition::SpinRate);
        out += message(language, s.precision.met ? "text.sweep.precision.met" : "text.sweep.precision.notMet",
                       {text(border ? "text.sweep.precision.border" : "text.sweep.precision.mean"),
                        formatNumber(s.precision.target), countedMessage(language, "count.run", s.precision.runs)}) +
               '\n';
    }
    out += '\n';
    // The swept condition is listed without a value, because the one in the base is not what the
    // rows below were run with.
    out += text("text.parameters") + '\n' + parametersText(s.base, language, vary.field);

    out += '\n' + message(language, "text.sweep.tableHeading", {name}) + '\n';
    std::vector<std::vector<std::string>> rows;
    for (std::size_t g = 0; g < s.values.size(); ++g) rows.push_back(sweepRowTexts(s, g, language));
    out += textTable({name, text("text.sweep.mean"), text("text.sweep.standardError"),
                      text("text.sweep.perHour"), "p5", "p50", "p95", text("text.sweep.ahead")},
                     rows);

    // The percentiles' intervals in a table of their own, so that both fit 80
    // columns; the runs are the same at every value, so is what is withheld.
    std::string withheld;
    std::int64_t runsNeeded = 0;
    bool anyShown = false;
    // Looking at the first value is enough to know which percentiles are withheld, but it needs a
    // sweep of at least one value.
    for (std::size_t k = 0; k < analysis::runPercentiles.size(); ++k) {
        const analysis::QuantileEstimate& q = s.values.front().percentiles[k];
        if (q.shown()) {
            anyShown = true;
        } else {
            // Builds a list such as "p5, p95", with the Japanese comma in Japanese and no
            // separator before the first name.
            withheld += (withheld.empty() ? "" : language == Language::Japanese ? "、" : ", ") + std::string("p") +
                        std::to_string(analysis::runPercentiles[k]);
            // The largest need is kept, so the number in the note is enough for all the
            // percentiles it lists.
            runsNeeded = std::max(runsNeeded, q.runsNeeded);
        }
    }
    // If every percentile is withheld there is nothing to put in this table, and the note below
    // stands alone.
    if (anyShown) {
        // The vector is used again for each table, so the rows of the one before must go first.
        rows.clear();
        for (std::size_t g = 0; g < s.values.size(); ++g)
            detail::appendIntervalRows(rows, language, vary.grid[g].text,
                                       {s.values[g].percentiles.begin(), s.values[g].percentiles.end()});
        out += '\n' + text("text.sweep.intervals") + '\n' + textTable({name, "", "p5", "p50", "p95"}, rows);
    }
    if (!withheld.empty())
        out += '\n' + message(language, "text.sweep.tooFew", {withheld, std::to_string(runsNeeded)}) + '\n';

    out += '\n' + text("text.sweep.figureMeans") + '\n';
    // The column titles are the form's own labels in either language. figureMeans has to follow
    // the order of figureFields, as nothing but the position ties a mean to its title.
    std::vector<std::string> headings{name};
    for (const FigureField& f : figureFields) headings.emplace_back(f.label);
    rows.clear();
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        std::vector<std::string> row{vary.grid[g].text};
        for (double m : s.values[g].figureMeans) row.push_back(amount(m, 1));
        rows.push_back(std::move(row));
    }
    out += textTable(headings, rows);
    out += '\n' + breakEvenSentence(s, language) + '\n';
    out += '\n' + text("text.sweep.note") + '\n';
    return out;
}

}  // namespace pachisim::render
