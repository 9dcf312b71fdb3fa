// Summary statistics of the analysis commands, as pure functions of plain
// numbers: percentiles, the cumulative net gain and its deepest drawdown,
// the pooled mean and standard error of runs' days, and the break-even
// point of a swept mean with its band. Every result is a fixed sequence of
// double operations, so it is the same in every build and for any threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pachisim::analysis {

// The percent-th percentile (0-100) of ascending `sorted` (not empty), by
// linear interpolation between closest ranks: rank h = (n - 1) * percent / 100
// (counted from 0, computed exactly), value x[floor h] + frac(h) * (x[floor h + 1] - x[floor h]).
double percentile(std::span<const double> sorted, int percent);

// The running sums of `values` in order: element k is values[0] + ... + values[k].
std::vector<double> cumulativeSums(std::span<const double> values);

// The largest fall of a cumulative series from an earlier peak.
struct Drawdown {
    double amount = 0;            // peak minus trough, 0 or more
    std::int32_t peakDay = 0;     // day of the peak; 0 is the start, before day 1
    std::int32_t troughDay = 0;   // day of the trough; equal to peakDay when amount is 0
    double peakValue = 0;         // cumulative at the peak
    double troughValue = 0;       // cumulative at the trough
};

// Deepest drawdown of `cumulative` (element k is the total after day k + 1),
// which starts from 0 before day 1. A peak is replaced only by a strictly
// higher total and the deepest fall only by a strictly deeper one, so ties
// go to the earliest days.
Drawdown deepestDrawdown(std::span<const double> cumulative);

// One run's daily net gains: their sum (in day order) and the sum of their
// squared deviations from the run's own mean.
struct RunSpread {
    double sum = 0;
    double squaredDeviations = 0;
};

// The sum and squared deviations of `values` (two passes, in order).
RunSpread runSpread(std::span<const double> values);

// Mean and standard error of all days of equally long runs.
struct PooledMean {
    double mean = 0;           // sum of all days / number of days
    double standardError = 0;  // sample standard deviation of the days / sqrt(number of days)
};

// Pools runs of `daysPerRun` days each (runs not empty, 2 or more days in
// all): the mean from the runs' sums in run order, the variance with divisor
// n - 1 from the runs' squared deviations plus daysPerRun times the squared
// distances of the run means from the pooled mean.
PooledMean pooledMean(std::span<const RunSpread> runs, std::int32_t daysPerRun);

// Where a swept mean crosses 0, with the interval of its confidence band.
struct BreakEven {
    double value = 0;               // the crossing, by linear interpolation
    double low = 0;                 // the band's interval around it
    double high = 0;
    bool lowAtGridEnd = false;      // the interval reaches the first grid value (it may go on beyond)
    bool highAtGridEnd = false;     // the interval reaches the last grid value
    std::size_t crossings = 0;      // sign changes of the mean along the grid; the first is `value`
};

// The first crossing of 0 by `means` along ascending `values` (same sizes,
// not empty): a grid value whose mean is exactly 0, or the linear
// interpolation between the two neighbours whose means have opposite signs.
// The interval is the stretch around it, along the piecewise-linear band
// mean -+ multiplier * error, in which the band contains 0. With
// `reciprocal`, the mean, the band and the crossing are straight lines in
// 1 / value between the grid values instead (the cost of a spin is linear
// in 1 / spin rate, so the mean daily net gain nearly is too). None when
// the means never reach 0, or are 0 everywhere.
std::optional<BreakEven> findBreakEven(std::span<const double> values, std::span<const double> means,
                                       std::span<const double> errors, double multiplier = 2,
                                       bool reciprocal = false);

}  // namespace pachisim::analysis

namespace pachisim::analysis {

// Intervals of the estimates. Every one is made of + - * / and sqrt alone,
// so that it has the same bits in every build.

// The two-sided 95 % quantile of the standard Normal distribution.
inline constexpr double normal975 = 1.959963984540054;

// A closed interval of an estimate.
struct Interval {
    double low = 0;
    double high = 0;
    bool operator==(const Interval&) const = default;
};

// The 97.5 % quantile of Student's t with `degrees` degrees of freedom (1 or
// more): from a table up to 30, beyond it the Cornish-Fisher expansion in
// 1 / degrees to its third term (within 2e-6 of the exact quantile there).
double studentT975(std::int64_t degrees);

// Wilson's 95 % score interval of a share of `hits` in `count` trials
// (count 1 or more).
Interval wilsonInterval(std::int64_t hits, std::int64_t count);

// The exact binomial probabilities P(B = k), k = 0..n, of B ~ Binomial(n, p)
// (0 < p < 1), from the mode outwards by the ratio of neighbours and then
// divided by their sum: products and quotients only.
std::vector<double> binomialProbabilities(std::int64_t n, double p);

// A distribution-free interval of the p-th quantile (0 < p < 1) of runs:
// 1-based ranks into the sorted values, the lower as high as leaves at most
// 2.5 % below it, the upper as low as leaves at most 2.5 % above it, each
// clamped to 1..n, and the chance that [x_(lower), x_(upper)] holds the
// quantile (from the binomial probabilities). None when n is below
// `quantileRunsNeeded`: too few runs for even the largest (or smallest) run
// to hold the quantile with 95 % confidence on its own side.
struct RankInterval {
    std::int64_t lower = 1;
    std::int64_t upper = 1;
    double confidence = 0;
};
std::optional<RankInterval> quantileRanks(std::int64_t n, double p);

// The least number of runs n with max(p, 1 - p)^n <= 5 %: 59 for the 95th
// percentile, 299 for the 99th, 5 for the median.
std::int64_t quantileRunsNeeded(double p);

// A quantile of sorted values with its interval, or the runs it needs.
// Whether there are runs enough to state it is decided here, once: every
// format shows the quantile only through `shown()` (text a dash and a
// warning, JSON null, CSV an empty cell otherwise).
struct QuantileEstimate {
    double value = 0;                 // the sample percentile, as `percentile` interpolates it
    std::optional<Interval> interval; // none with too few runs
    double confidence = 0;            // of the interval
    std::int64_t runsNeeded = 0;      // quantileRunsNeeded

    // The percentile when the runs suffice for it, else none.
    std::optional<double> shown() const { return interval ? std::optional<double>(value) : std::nullopt; }
    bool operator==(const QuantileEstimate&) const = default;
};
QuantileEstimate quantileEstimate(std::span<const double> sorted, int percent);
// The same with the ranks already known for this many runs and percent.
QuantileEstimate quantileEstimate(std::span<const double> sorted, int percent,
                                  const std::optional<RankInterval>& ranks);

// A precision target: the half-width wanted, the runs it took, and whether
// it was met within the limit. `target` 0: none was asked.
struct Precision {
    double target = 0;
    std::int64_t runs = 0;
    bool met = false;
};

// The run counts at which a precision target is checked: 100, 200, 400, ...
// and the limit itself, so that no thread count can move the stop.
std::vector<std::int64_t> precisionSteps(std::int64_t limit);

// The 95 % interval of a mean from its standard error and the degrees of
// freedom: mean -+ studentT975(degrees) * error.
Interval meanInterval(double mean, double standardError, std::int64_t degrees);

}  // namespace pachisim::analysis
