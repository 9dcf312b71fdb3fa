// Text outputs of the run, the days and the sweep.

#include "pachisim/render/text.hpp"

#include "columns.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/table.hpp"

namespace pachisim::render {
namespace {

// One labelled line of a block: "  label         value unit".
std::string labelledLine(std::string_view label, const std::string& value, std::string_view unit) {
    return "  " + padRight(label, 14) + padLeft(value, 8) + ' ' + std::string(unit) + '\n';
}

std::string daysSummaryText(const analysis::DaysSummary& s, std::int32_t dayCount) {
    std::string out;
    const auto row = [&](std::string_view label, const std::string& value) {
        out += "  " + padRight(label, 22) + value + '\n';
    };
    out += resultsText(s.results);
    out += '\n';
    row("worst day", "day " + std::to_string(s.worstDay) + ", " + formatFixed(s.worstNetGain, 0) + " 円");
    row("winning days", formatFixed(s.winningShare * 100, 1) + " % (" + std::to_string(s.winningDays) + " of " +
                            std::to_string(dayCount) + ")");
    std::string percentiles;
    for (std::size_t k = 0; k < analysis::dayPercentiles.size(); ++k) {
        percentiles += (k ? "  " : "") + std::string("p") + std::to_string(analysis::dayPercentiles[k]) + " " +
                       formatFixed(s.percentiles[k], 0);
    }
    row("daily net gain", percentiles + " 円");
    const analysis::Drawdown& d = s.drawdown;
    row("deepest drawdown",
        d.amount > 0 ? formatFixed(d.amount, 0) + " 円, from day " + std::to_string(d.peakDay) + " (" +
                           formatFixed(d.peakValue, 0) + " 円) to day " + std::to_string(d.troughDay) + " (" +
                           formatFixed(d.troughValue, 0) + " 円)"
                     : std::string("none: the cumulative net gain never falls"));
    row("mean daily net gain", formatFixed(s.meanNetGain, 1) + " 円");
    row("expected hourly", formatFixed(s.hourly, 1) + " 円 per hour");
    out += "\nAmounts in the summary are rounded for reading; --format=json gives them exactly. Percentiles\n"
           "interpolate linearly between closest ranks; the cumulative net gain starts at 0 before day 1.\n";
    return out;
}

// "Break-even spin-rate: 19.274 (±2 standard errors: 19.10 to 19.45)" or why there is none.
std::string breakEvenSentence(const analysis::SweepResult& s) {
    const std::string& name = s.vary.name;
    if (!s.breakEven) {
        bool below = true;
        for (const analysis::ValueStatistics& v : s.values) below = below && v.daily.mean < 0;
        return "The mean daily net gain does not cross 0 between " + s.vary.grid.front().text + " and " +
               s.vary.grid.back().text + ": it stays " + (below ? "below" : "above") + " 0 at every value of the grid.";
    }
    const analysis::BreakEven& b = *s.breakEven;
    std::string text = "Break-even " + name + ": " + breakEvenValueText(s, b.value) +
                       " (±2 standard errors: " + breakEvenIntervalText(s, b) + ")";
    if (b.crossings > 1)
        text += "\nThe mean crosses 0 " + std::to_string(b.crossings) + " times along the grid; the first crossing is shown.";
    return text;
}

}  // namespace

std::string parametersText(const RunParameters& p, int variedField) {
    std::string out;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        const std::string value = static_cast<int>(i) == variedField ? std::string("varied")
                                  : i < decimalConditionCount        ? formatNumber(decimalValue(p, i))
                                  : std::to_string(i == indexOf(Condition::CarryOver) ? p.carryOver : p.dayCount);
        out += labelledLine(conditionFields[i].label, value, conditionFields[i].unit);
    }
    return out;
}

std::string resultsText(const RunResults& r) {
    std::string out;
    const auto figures = figuresInOrder(r);
    for (std::size_t k = 0; k < figureCount; ++k)
        out += labelledLine(figureFields[k].label, std::to_string(figures[k]), figureFields[k].unit);
    return out;
}

std::string runHeading(const RunParameters& parameters, std::uint32_t seed) {
    return "ミラクシオ: " + counted(parameters.dayCount, "day", "days") + ", seed " + std::to_string(seed) +
           " (repeat with --seed=" + std::to_string(seed) + ")\n\nParameters\n" + parametersText(parameters);
}

std::string runText(std::uint32_t seed, const RunParameters& parameters, const RunResults& results) {
    return runHeading(parameters, seed) + "\nResults\n" + resultsText(results);
}

std::string daysText(const analysis::DaysReport& report) {
    std::vector<std::string> headings;
    for (const detail::DayColumn& c : detail::dayColumns) headings.emplace_back(c.heading);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        std::vector<std::string> row;
        for (const detail::DayColumn& c : detail::dayColumns)
            row.push_back(formatNumber(c.value(report.days[i], report.cumulative[i])));
        rows.push_back(std::move(row));
    }
    return runHeading(report.parameters, report.seed) +
           "\nDays (balls; investment, net gain and cumulative net gain in 円)\n" + textTable(headings, rows) +
           "\nSummary\n" + daysSummaryText(report.summary, report.parameters.dayCount);
}

std::string breakEvenValueText(const analysis::SweepResult& s, double value) {
    return formatFixed(value, s.vary.decimals + 2);
}

std::string breakEvenIntervalText(const analysis::SweepResult& s, const analysis::BreakEven& b) {
    return breakEvenValueText(s, b.low) + (b.lowAtGridEnd ? " or below" : "") + " to " +
           breakEvenValueText(s, b.high) + (b.highAtGridEnd ? " or above" : "");
}

std::string sweepText(const analysis::SweepResult& s) {
    const analysis::Vary& vary = s.vary;
    const std::int32_t days = s.base.dayCount;
    std::string out = "ミラクシオ sweep: " + vary.name + " from " + vary.from + " to " + vary.to + " step " +
                      vary.step + " (" + counted(static_cast<long long>(vary.grid.size()), "value", "values") +
                      "), " + counted(s.runs, "run", "runs") + " of " + counted(days, "day", "days") +
                      " at each value\n";
    out += "Seeds " + std::to_string(s.seed) + " to " + std::to_string(analysis::lastSeed(s)) +
           " at every value (repeat with --seed=" + std::to_string(s.seed) + ")\n\n";
    out += "Parameters\n" + parametersText(s.base, vary.field);

    out += "\nDaily net gain in 円 by " + vary.name +
           ": mean over all days of all runs with its standard error, the expected\n"
           "hourly result, percentiles of the runs' average day, and the share of runs that end ahead\n";
    std::vector<std::vector<std::string>> rows;
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const analysis::ValueStatistics& v = s.values[g];
        rows.push_back({vary.grid[g].text, formatFixed(v.daily.mean, 1), formatFixed(v.daily.standardError, 1),
                        formatFixed(v.hourly, 1), formatFixed(v.percentiles[0], 0), formatFixed(v.percentiles[1], 0),
                        formatFixed(v.percentiles[2], 0), formatFixed(v.aheadShare * 100, 1) + " %"});
    }
    out += textTable({vary.name, "mean", "±SE", "per hour", "p5", "p50", "p95", "ahead"}, rows);

    out += "\nMeans of the six figures over the runs\n";
    std::vector<std::string> headings{vary.name};
    for (const FigureField& f : figureFields) headings.emplace_back(f.label);
    rows.clear();
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        std::vector<std::string> row{vary.grid[g].text};
        for (double m : s.values[g].figureMeans) row.push_back(formatFixed(m, 1));
        rows.push_back(std::move(row));
    }
    out += textTable(headings, rows);
    out += '\n' + breakEvenSentence(s) + '\n';
    out += "\nAmounts are rounded for reading; --format=json gives them exactly. The standard error is that of\n"
           "the mean of all days; percentiles interpolate linearly between closest ranks.\n";
    return out;
}

}  // namespace pachisim::render
