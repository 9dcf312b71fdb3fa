// Percentiles, drawdown, pooled standard error and break-even.

#include "pachisim/analysis/statistics.hpp"

#include <cmath>

namespace pachisim::analysis {
namespace {

// A closed stretch [from, to] of a segment, or none.
struct Stretch {
    // A default Stretch is the empty one, so returning {} means none; from and to count only when
    // empty is false.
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
    // Exactly one of fa and fb is above 0 here, so fa - fb is not 0. With fa = 3 at a = 10 and fb
    // = -2 at b = 20 the crossing is 10 + 3/5 * 10 = 16, and the stretch is [16, 20].
    const double crossing = a + fa / (fa - fb) * (b - a);
    return fa <= 0 ? Stretch{false, a, crossing} : Stretch{false, crossing, b};
}

Stretch intersect(const Stretch& p, const Stretch& q) {
    if (p.empty || q.empty) return {};
    const double from = p.from > q.from ? p.from : q.from;
    const double to = p.to < q.to ? p.to : q.to;
    // Equal ends are kept, so two stretches that only touch give a single point.
    if (from > to) return {};
    return {false, from, to};
}

// The sign of a mean: -1, 0 or 1.
int signOf(double value) { return value > 0 ? 1 : value < 0 ? -1 : 0; }

}  // namespace

double percentile(std::span<const double> sorted, int percent) {
    // Needs ascending, non-empty input, as size() - 1 is unsigned, and a percent from 0 to 100.
    // The rank is held in hundredths as an integer: 5 values at 30 percent give 120, which is
    // index 1 plus 0.2 of the step to index 2.
    const std::size_t scaled = (sorted.size() - 1) * static_cast<std::size_t>(percent);
    const std::size_t whole = scaled / 100;
    const std::size_t rest = scaled % 100;
    // A rank that falls on an element ends here. At 100 percent whole is the last index, and
    // reading whole + 1 would pass the end.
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
    // The peak starts at 0 on day 0, so losses from the first day on count as a fall from the
    // start. Sums of 5, 2, 7, 1 give a fall of 3 on day 2, then 6 from the peak of day 3 to day 4.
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
        // The strict comparison keeps the earliest of equally deep falls.
        if (fall > deepest.amount) deepest = Drawdown{fall, peakDay, day, peak, value};
    }
    return deepest;
}

RunSpread runSpread(std::span<const double> values) {
    RunSpread spread;
    for (double v : values) spread.sum += v;
    const double mean = spread.sum / static_cast<double>(values.size());
    // Deviations are taken from the run's own mean; pooledMean adds the part between runs later,
    // so the single days need not be kept.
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
    // Squares within runs plus days times squares between run means equal the squares of all days
    // about the common mean. Runs {1, 3} and {5, 7} give 4 + 2 * 8 = 20, the same as 9 + 1 + 1 +
    // 9. Dividing by count - 1 needs at least two days in all.
    const double variance = (within + days * between) / (count - 1);
    return {mean, std::sqrt(variance / count)};
}

namespace {

std::optional<BreakEven> linearBreakEven(std::span<const double> values, std::span<const double> means,
                                        std::span<const double> errors, double multiplier) {
    const std::size_t n = values.size();
    // The band's stretch containing 0 within segment s (between values s and s + 1).
    const auto bandStretch = [&](std::size_t s) {
        const double lowA = means[s] - multiplier * errors[s], lowB = means[s + 1] - multiplier * errors[s + 1];
        const double highA = means[s] + multiplier * errors[s], highB = means[s + 1] + multiplier * errors[s + 1];
        // The band holds 0 where its low edge is at most 0 and its high edge at least 0; negating
        // the high edge lets the same helper answer both.
        return intersect(nonPositiveStretch(values[s], lowA, values[s + 1], lowB),
                         nonPositiveStretch(values[s], -highA, values[s + 1], -highB));
    };

    std::optional<BreakEven> result;
    // The number s stands for the segment from values[s - 1] to values[s], which is why the loops
    // below call bandStretch(s - 1).
    std::size_t leftSegment = 0, rightSegment = 0;  // next segments to extend into, +1 (0: none)
    for (std::size_t i = 0; i < n; ++i) {
        const bool atPoint = means[i] == 0;
        // Only strictly opposite signs count, so a mean of exactly 0 is counted once, at its own
        // point, and not again in the segments beside it.
        const bool between = i + 1 < n && signOf(means[i]) * signOf(means[i + 1]) < 0;
        if (!atPoint && !between) continue;
        // The first crossing alone sets the value and the band; later ones only raise the count.
        if (!result) {
            BreakEven b;
            if (atPoint) {
                b.value = b.low = b.high = values[i];
                leftSegment = i;
                rightSegment = i + 1 < n ? i + 1 : 0;
            } else {
                // Means of 3 and -1 give t = 3/4, so between values 10 and 20 the break-even is
                // 17.5.
                const double t = means[i] / (means[i] - means[i + 1]);
                b.value = values[i] + t * (values[i + 1] - values[i]);
                const Stretch own = bandStretch(i);
                // Both ends are held to the break-even itself, so low <= value <= high survives
                // rounding or an empty stretch.
                b.low = own.empty || own.from > b.value ? b.value : own.from;
                b.high = own.empty || own.to < b.value ? b.value : own.to;
                // The band goes on into a neighbouring segment only if it reaches the grid value
                // they share.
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
        // Exact equality works because the helpers hand grid values through unchanged. A stretch
        // that does not touch the part already found is separate and must not be joined to it.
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
    // A band that reaches the edge of the grid may go on beyond it; precisionOf treats such a band
    // as having no finite width.
    result->lowAtGridEnd = result->low == values.front();
    result->highAtGridEnd = result->high == values.back();
    return result;
}

}  // namespace

std::optional<BreakEven> findBreakEven(std::span<const double> values, std::span<const double> means,
                                       std::span<const double> errors, double multiplier, bool reciprocal) {
    // Several means that are all 0 give no single break-even, but one lone grid value with mean 0
    // still counts.
    bool flat = means.size() > 1;
    for (double m : means) flat = flat && m == 0;
    if (flat) return std::nullopt;  // no crossing to speak of
    if (!reciprocal) return linearBreakEven(values, means, errors, multiplier);
    // In x = 1 / value, ascending: the values in reverse order.
    const std::size_t n = values.size();
    std::vector<double> xs(n), ms(n), es(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The values must not be 0, and for positive ones the reversal keeps xs ascending: 10 and
        // 20 become 0.05 and 0.1.
        xs[i] = 1 / values[n - 1 - i];
        ms[i] = means[n - 1 - i];
        es[i] = errors[n - 1 - i];
    }
    auto x = linearBreakEven(xs, ms, es, multiplier);
    if (!x) return x;
    // Back to the values: a grid point as the grid's own value, exactly.
    const auto back = [&](double at) {
        // 1 / (1 / v) can differ from v in the last bit, so grid points are looked up rather than
        // inverted again.
        for (std::size_t i = 0; i < n; ++i)
            if (xs[i] == at) return values[n - 1 - i];
        return 1 / at;
    };
    BreakEven b = *x;
    b.value = back(x->value);
    // Inverting reverses the order, so low and high trade places, and the grid-end flags with
    // them.
    b.low = back(x->high);
    b.high = back(x->low);
    b.lowAtGridEnd = x->highAtGridEnd;
    b.highAtGridEnd = x->lowAtGridEnd;
    return b;
}

}  // namespace pachisim::analysis

namespace pachisim::analysis {

double studentT975(std::int64_t degrees) {
    static constexpr double table[30] = {
        12.706204736174705, 4.302652729749464, 3.1824463052837095, 2.7764451051977943, 2.5705818356363155,
        2.44691185114497, 2.3646242515927853, 2.3060041352041667, 2.2621571627982053, 2.228138851986275,
        2.2009851600916397, 2.178812829667229, 2.1603686564627926, 2.144786687917804, 2.1314495455597755,
        2.1199052992212546, 2.109815577833317, 2.1009220402410387, 2.0930240544083096, 2.085963447265865,
        2.0796138447276804, 2.0738730679040263, 2.0686576104190486, 2.063898561628026, 2.0595385527532977,
        2.055529438642873, 2.0518305164802855, 2.048407141795245, 2.0452296421327043, 2.042272456301238};
    // Degrees must be at least 1, as the table's first entry is for 1. Above 30 a series in 1 /
    // degrees corrects the normal quantile, and the corrections shrink as degrees grow.
    if (degrees <= 30) return table[degrees - 1];
    const double z = normal975, z2 = z * z, v = static_cast<double>(degrees);
    const double g1 = (z2 * z + z) / 4;
    const double g2 = (5 * z2 * z2 * z + 16 * z2 * z + 3 * z) / 96;
    const double g3 = (3 * z2 * z2 * z2 * z + 19 * z2 * z2 * z + 17 * z2 * z - 15 * z) / 384;
    return z + g1 / v + g2 / (v * v) + g3 / (v * v * v);
}

Interval wilsonInterval(std::int64_t hits, std::int64_t count) {
    const double n = static_cast<double>(count), z = normal975, z2 = z * z;
    const double share = static_cast<double>(hits) / n;
    const double centre = (share + z2 / (2 * n)) / (1 + z2 / n);
    const double half = z / (1 + z2 / n) * std::sqrt(share * (1 - share) / n + z2 / (4 * n * n));
    Interval i{centre - half, centre + half};
    // With no hits centre and half are equal on paper, but rounding can leave a tiny remainder, so
    // the bound is set to exactly 0; the next line does the same for 1.
    if (hits == 0 || i.low < 0) i.low = 0;
    if (hits == count || i.high > 1) i.high = 1;
    return i;
}

std::vector<double> binomialProbabilities(std::int64_t n, double p) {
    std::vector<double> w(static_cast<std::size_t>(n + 1), 0.0);
    // p must lie strictly between 0 and 1, because the odds are both a factor and a divisor below.
    const double odds = p / (1 - p);
    auto mode = static_cast<std::int64_t>(std::floor(static_cast<double>(n + 1) * p));
    if (mode > n) mode = n;
    // Weights start at 1 at the likeliest count and shrink outwards, so a large n does not
    // underflow at the start. For n = 4 and p = 0.5 they are 1/6, 2/3, 1, 2/3, 1/6; divided by
    // their total of 8/3, the middle one becomes 0.375.
    w[static_cast<std::size_t>(mode)] = 1;
    for (std::int64_t k = mode; k < n; ++k)
        w[static_cast<std::size_t>(k + 1)] =
            w[static_cast<std::size_t>(k)] * (static_cast<double>(n - k) / static_cast<double>(k + 1)) * odds;
    for (std::int64_t k = mode; k > 0; --k)
        w[static_cast<std::size_t>(k - 1)] =
            w[static_cast<std::size_t>(k)] * (static_cast<double>(k) / static_cast<double>(n - k + 1)) / odds;
    double total = 0;
    for (double x : w) total += x;
    for (double& x : w) x /= total;
    return w;
}

std::int64_t quantileRunsNeeded(double p) {
    const double q = p > 0.5 ? p : 1 - p;
    double power = 1;
    std::int64_t n = 0;
    // Finds the smallest n with q^n <= 0.05: for p = 0.5 that is 5, as 1/16 is still above and
    // 1/32 is not. A p of 0 or 1 would make q 1 and the loop endless.
    while (power > 0.05) {
        power *= q;
        ++n;
    }
    return n;
}

std::optional<RankInterval> quantileRanks(std::int64_t n, double p) {
    if (n < quantileRunsNeeded(p)) return std::nullopt;
    const std::vector<double> w = binomialProbabilities(n, p);
    const auto at = [&](std::int64_t k) { return w[static_cast<std::size_t>(k)]; };
    // B, the runs below the quantile, is Binomial(n, p): x_(l) is at or
    // below the quantile when B >= l, x_(u) at or above it when B <= u - 1.
    RankInterval r;
    // Each tail may hold at most 0.025, and a rank moves inwards only while its tail stays within
    // that. For n = 5 and p = 0.5 a tail starts at 1/32, already more, so the outermost ranks
    // stay.
    double below = at(0);  // P(B < lower)
    while (r.lower < n && below + at(r.lower) <= 0.025) below += at(r.lower++);
    r.upper = n;
    double above = at(n);  // P(B >= upper)
    while (r.upper > 1 && above + at(r.upper - 1) <= 0.025) above += at(--r.upper);
    // The confidence is summed from the actual ranks because whole ranks seldom hit 95 % exactly;
    // the outermost ranks of 5 runs at p = 0.5 give 30/32.
    for (std::int64_t k = r.lower; k < r.upper; ++k) r.confidence += at(k);
    return r;
}

QuantileEstimate quantileEstimate(std::span<const double> sorted, int percent) {
    return quantileEstimate(sorted, percent,
                            quantileRanks(static_cast<std::int64_t>(sorted.size()), static_cast<double>(percent) / 100));
}

std::vector<std::int64_t> precisionSteps(std::int64_t limit) {
    std::vector<std::int64_t> steps;
    // A limit of 1000 gives 100, 200, 400, 800, 1000. The strict comparison keeps the limit from
    // appearing twice, and a limit up to 100 is the only step.
    for (std::int64_t n = 100; n < limit; n *= 2) steps.push_back(n);
    steps.push_back(limit);
    return steps;
}

QuantileEstimate quantileEstimate(std::span<const double> sorted, int percent,
                                  const std::optional<RankInterval>& ranks) {
    QuantileEstimate e;
    const double p = static_cast<double>(percent) / 100;
    e.value = percentile(sorted, percent);
    e.runsNeeded = quantileRunsNeeded(p);
    if (ranks) {
        // Ranks count from 1, indices from 0. They must have been computed for this sample's size.
        e.interval = Interval{sorted[static_cast<std::size_t>(ranks->lower - 1)],
                              sorted[static_cast<std::size_t>(ranks->upper - 1)]};
        e.confidence = ranks->confidence;
    }
    return e;
}

Interval meanInterval(double mean, double standardError, std::int64_t degrees) {
    const double t = studentT975(degrees);
    return {mean - t * standardError, mean + t * standardError};
}

}  // namespace pachisim::analysis
