// Percentiles, drawdown, pooled standard error and break-even.

#include "pachisim/analysis/statistics.hpp"

#include <cmath>

namespace pachisim::analysis {
namespace {

// A closed stretch [from, to] of a segment, or none.
struct Stretch {
    bool empty = true;
    double from = 0;
    double to = 0;
};

// Where a function, linear from fa at a to fb at b, is 0 or less. The ends
// are returned as the grid values themselves, so that a caller can tell by
// equality whether the stretch reaches a grid value.
Stretch nonPositiveStretch(double a, double fa, double b, double fb) {
    if (fa <= 0 && fb <= 0) return {false, a, b};
    if (fa > 0 && fb > 0) return {};
    const double crossing = a + fa / (fa - fb) * (b - a);
    return fa <= 0 ? Stretch{false, a, crossing} : Stretch{false, crossing, b};
}

Stretch intersect(const Stretch& p, const Stretch& q) {
    if (p.empty || q.empty) return {};
    const double from = p.from > q.from ? p.from : q.from;
    const double to = p.to < q.to ? p.to : q.to;
    if (from > to) return {};
    return {false, from, to};
}

// The sign of a mean: -1, 0 or 1.
int signOf(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

double percentile(std::span<const double> sorted, int percent) {
    const std::size_t scaled = (sorted.size() - 1) * static_cast<std::size_t>(percent);
    const std::size_t whole = scaled / 100;
    const std::size_t rest = scaled % 100;
    if (rest == 0) return sorted[whole];
    const double fraction = static_cast<double>(rest) / 100.0;
    return sorted[whole] + fraction * (sorted[whole + 1] - sorted[whole]);
}

std::vector<double> cumulativeSums(std::span<const double> values) {
    std::vector<double> sums;
    sums.reserve(values.size());
    double total = 0;
    for (double v : values) sums.push_back(total += v);
    return sums;
}

Drawdown deepestDrawdown(std::span<const double> cumulative) {
    Drawdown deepest;
    double peak = 0;
    std::int32_t peakDay = 0;
    for (std::size_t k = 0; k < cumulative.size(); ++k) {
        const double value = cumulative[k];
        const auto day = static_cast<std::int32_t>(k + 1);
        if (value > peak) {
            peak = value;
            peakDay = day;
        }
        const double fall = peak - value;
        if (fall > deepest.amount) deepest = Drawdown{fall, peakDay, day, peak, value};
    }
    return deepest;
}

RunSpread runSpread(std::span<const double> values) {
    RunSpread spread;
    for (double v : values) spread.sum += v;
    const double mean = spread.sum / static_cast<double>(values.size());
    for (double v : values) spread.squaredDeviations += (v - mean) * (v - mean);
    return spread;
}

PooledMean pooledMean(std::span<const RunSpread> runs, std::int32_t daysPerRun) {
    const double days = static_cast<double>(daysPerRun);
    const double count = static_cast<double>(runs.size()) * days;
    double total = 0;
    for (const RunSpread& r : runs) total += r.sum;
    const double mean = total / count;
    double within = 0;
    double between = 0;
    for (const RunSpread& r : runs) {
        within += r.squaredDeviations;
        const double offset = r.sum / days - mean;
        between += offset * offset;
    }
    const double variance = (within + days * between) / (count - 1);
    return {mean, std::sqrt(variance / count)};
}

std::optional<BreakEven> findBreakEven(std::span<const double> values, std::span<const double> means,
                                       std::span<const double> errors) {
    const std::size_t n = values.size();
    // The band's stretch containing 0 within segment s (between values s and s + 1).
    const auto bandStretch = [&](std::size_t s) {
        const double lowA = means[s] - 2 * errors[s], lowB = means[s + 1] - 2 * errors[s + 1];
        const double highA = means[s] + 2 * errors[s], highB = means[s + 1] + 2 * errors[s + 1];
        return intersect(nonPositiveStretch(values[s], lowA, values[s + 1], lowB),
                         nonPositiveStretch(values[s], -highA, values[s + 1], -highB));
    };

    std::optional<BreakEven> result;
    std::size_t leftSegment = 0, rightSegment = 0;  // next segments to extend into, +1 (0: none)
    for (std::size_t i = 0; i < n; ++i) {
        const bool atPoint = means[i] == 0;
        const bool between = i + 1 < n && signOf(means[i]) * signOf(means[i + 1]) < 0;
        if (!atPoint && !between) continue;
        if (!result) {
            BreakEven b;
            if (atPoint) {
                b.value = b.low = b.high = values[i];
                leftSegment = i;
                rightSegment = i + 1 < n ? i + 1 : 0;
            } else {
                const double t = means[i] / (means[i] - means[i + 1]);
                b.value = values[i] + t * (values[i + 1] - values[i]);
                const Stretch own = bandStretch(i);
                b.low = own.empty || own.from > b.value ? b.value : own.from;
                b.high = own.empty || own.to < b.value ? b.value : own.to;
                leftSegment = b.low == values[i] ? i : 0;
                rightSegment = b.high == values[i + 1] && i + 2 < n ? i + 2 : 0;
            }
            result = b;
        }
        ++result->crossings;
    }
    if (!result) return result;

    for (std::size_t s = leftSegment; s > 0; --s) {
        const Stretch st = bandStretch(s - 1);
        if (st.empty || st.to != values[s]) break;
        result->low = st.from;
        if (st.from != values[s - 1]) break;
    }
    for (std::size_t s = rightSegment; s > 0 && s < n; ++s) {
        const Stretch st = bandStretch(s - 1);
        if (st.empty || st.from != values[s - 1]) break;
        result->high = st.to;
        if (st.to != values[s]) break;
    }
    result->lowAtGridEnd = result->low == values.front();
    result->highAtGridEnd = result->high == values.back();
    return result;
}

}  // namespace pachisim::analysis
