// A percentile with its order-statistic interval in every format, shown
// only where analysis::QuantileEstimate::shown() allows it: the sweep's and
// the risk analysis's percentiles are written by these alone.
#pragma once

#include <string>
#include <vector>

#include "pachisim/analysis/statistics.hpp"
#include "pachisim/render/format.hpp"
#include "pachisim/render/json.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render::detail {

// JSON: value, low, high and confidence, or nulls, and the runs it needs.
inline nlohmann::ordered_json quantileJson(const analysis::QuantileEstimate& q) {
    if (!q.shown())
        return {{"value", nullptr}, {"low", nullptr}, {"high", nullptr}, {"confidence", nullptr},
                {"runsNeeded", q.runsNeeded}};
    return {{"value", jsonNumber(q.value)},
            {"low", jsonNumber(q.interval->low)},
            {"high", jsonNumber(q.interval->high)},
            {"confidence", jsonNumber(q.confidence)},
            {"runsNeeded", q.runsNeeded}};
}

// CSV cells: value, low, high; all three empty with too few runs.
inline std::string quantileCells(const analysis::QuantileEstimate& q) {
    if (!q.shown()) return ",,";
    return formatNumber(q.value) + ',' + formatNumber(q.interval->low) + ',' + formatNumber(q.interval->high);
}

// A text table's cell: the percentile rounded to whole yen, or "-".
inline std::string quantileCell(const analysis::QuantileEstimate& q) {
    const std::optional<double> v = q.shown();
    return v ? groupedNumber(*v, 0) : "-";
}

// A text table's two rows of intervals for one label: the lows in the
// first ("16  low  -8,454 ..."), the highs below them, "-" with too few runs;
// so that three intervals of large amounts still fit 80 columns.
inline void appendIntervalRows(std::vector<std::vector<std::string>>& rows, Language language,
                               const std::string& label, const std::vector<analysis::QuantileEstimate>& estimates) {
    std::vector<std::string> low{label, std::string(message(language, "quantile.low"))};
    std::vector<std::string> high{"", std::string(message(language, "quantile.high"))};
    for (const analysis::QuantileEstimate& q : estimates) {
        low.push_back(q.shown() ? groupedNumber(q.interval->low, 0) : "-");
        high.push_back(q.shown() ? groupedNumber(q.interval->high, 0) : "");
    }
    rows.push_back(std::move(low));
    rows.push_back(std::move(high));
}

}  // namespace pachisim::render::detail
