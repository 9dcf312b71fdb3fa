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

// Where a swept mean crosses 0, with the interval of the +-2 standard error band.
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
// mean -+ 2 * error, in which the band contains 0. None when the means never
// reach 0.
std::optional<BreakEven> findBreakEven(std::span<const double> values, std::span<const double> means,
                                       std::span<const double> errors);

}  // namespace pachisim::analysis
