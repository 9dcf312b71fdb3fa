// The CSV tables of the days and the sweep.

#include "pachisim/render/csv.hpp"

#include "columns.hpp"
#include "pachisim/render/format.hpp"
#include "quantiles.hpp"

namespace pachisim::render {

// Writes each table as one string: a header line, then one line per day or per grid value, with
// commas between fields. The day table takes names and cells from the same detail::dayColumns, so
// the two stay in step; the sweep table spells out its header, so its cells must be appended in
// exactly that order.
std::string daysCsv(const analysis::DaysReport& report) {
    std::string out;
    for (std::size_t k = 0; k < detail::dayColumns.size(); ++k) out += (k ? "," : "") + std::string(detail::dayColumns[k].key);
    out += '\n';
    for (std::size_t i = 0; i < report.days.size(); ++i) {
        // Day and running total are paired by index, so report.cumulative needs an entry for each
        // day.
        for (std::size_t k = 0; k < detail::dayColumns.size(); ++k)
            out += (k ? "," : "") + formatNumber(detail::dayColumns[k].value(report.days[i], report.cumulative[i]));
        out += '\n';
    }
    return out;
}

std::string sweepCsv(const analysis::SweepResult& s) {
    std::string out(conditionFields[static_cast<std::size_t>(s.vary.field)].key);
    out += ",meanDailyNetGain,standardError,meanDailyNetGainLow,meanDailyNetGainHigh,expectedHourlyResult,";
    // Three columns per percentile, so detail::quantileCells has to give three cells: for p = 5,
    // p5AverageDailyNetGain and the same name with Low and High.
    for (int p : analysis::runPercentiles) {
        const std::string name = "p" + std::to_string(p) + "AverageDailyNetGain";
        out += name + ',' + name + "Low," + name + "High,";
    }
    out += "aheadShare,aheadShareLow,aheadShareHigh";
    out += ",meanLongestChain,meanAveragePayout,meanBestWin,meanAverageInvestment,meanMaxInvestment,"
           "meanAverageNetGain\n";
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const analysis::ValueStatistics& v = s.values[g];
        out += formatNumber(s.vary.grid[g].value) + ',' + formatNumber(v.daily.mean) + ',' +
               formatNumber(v.daily.standardError) + ',' + formatNumber(v.dailyInterval.low) + ',' +
               formatNumber(v.dailyInterval.high) + ',' + formatNumber(v.hourly);
        for (const analysis::QuantileEstimate& q : v.percentiles) out += ',' + detail::quantileCells(q);
        out += ',' + formatNumber(v.aheadShare) + ',' + formatNumber(v.aheadInterval.low) + ',' +
               formatNumber(v.aheadInterval.high);
        // figureMeans must hold the six figures in the order of the header's last six names.
        for (double m : v.figureMeans) out += ',' + formatNumber(m);
        out += '\n';
    }
    return out;
}

}  // namespace pachisim::render
