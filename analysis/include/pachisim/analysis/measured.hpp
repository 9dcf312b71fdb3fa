// A spin rate counted at the machine, against the break-even. The model:
// Y yen buy n = Y / 4 balls, each ball starts a spin independently with
// probability q, the spin rate is 250 q spins per 1000 yen, and with the
// Jeffreys prior the posterior of q after S spins is Beta(S + 1/2, n - S + 1/2).
// Real counts vary more than this (nails, strokes), so its intervals are a
// lower bound on the uncertainty. The break-even is given, or found by a
// spin-rate sweep of the other conditions, whose mean curve also gives the
// expected daily net gain averaged over the posterior.
//
// The beta functions come from Boost.Math (header-only), computed in double
// throughout; their last bits follow the platform's exp and log, unlike the
// runs, which are exact everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pachisim/analysis/executor.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

inline constexpr double yenPerBall = 4;          // the balls that Y yen buy: Y / 4
inline constexpr double ratePerBallShare = 250;  // spins per 1000 yen when every ball starts a spin
inline constexpr double maxMeasuredYen = 100000000;  // the most yen a count may cover
inline constexpr double maxMoreYen = 100000000;      // how far the search for more counting goes

// The spin rates of the break-even sweep: 16 to 40 in steps of 1, or, when
// the posterior reaches higher, 25 rates from 16 in whole steps up to past
// its 99.95th percentile (breakEvenGridFor). Outside them the mean curve
// is held at its end values, never extended along a line.
inline constexpr const char* breakEvenGrid = "spin-rate=16:40:1";
inline constexpr int breakEvenGridValues = 25;

// The settling rule of more counting: a count settles the question when
// P(rate > break-even) is at least 95 % or at most 5 %, and the advice is
// the least extra count after which 80 % of the predicted counts settle it.
inline constexpr double settledAbove = 0.95;
inline constexpr double settledBelow = 0.05;
inline constexpr double settleShare = 0.8;

// The posterior of q: Beta(a, b).
struct SpinRatePosterior {
    double a = 0.5;
    double b = 0.5;
};

// After `spins` spins from `balls` balls (0 <= spins <= balls).
SpinRatePosterior spinRatePosterior(double spins, double balls);

// The spin rate below which the posterior puts `probability` (in (0, 1)).
double spinRateQuantile(const SpinRatePosterior& posterior, double probability);

// P(rate > `rate`): 1 for a rate at or below 0, 0 at or above 250.
double probabilityAbove(const SpinRatePosterior& posterior, double rate);

// P(rate > B) for an uncertain break-even B ~ Normal(breakEven, error^2),
// independent of the rate: the average of P(rate > b) over `nodes` equally
// likely values of B (the midpoints of its quantiles). With error 0, P(rate > breakEven).
double probabilityAbove(const SpinRatePosterior& posterior, double breakEven, double error, int nodes = 1024);

// The posterior density of the spin rate at `rate` (per spin per 1000 yen).
double spinRateDensity(const SpinRatePosterior& posterior, double rate);

// The posterior mean of the piecewise-linear curve through (rates[i],
// values[i]) (rates ascending, 2 or more), held at its first and last
// values beyond the first and the last rate. Exact in the beta functions:
// each piece is a line, whose mean is a difference of regularised
// incomplete beta functions of (a, b) and (a + 1, b).
double posteriorMeanOfCurve(const SpinRatePosterior& posterior, std::span<const double> rates,
                            std::span<const double> values);

// The posterior share of rates below the first or above the last of `rates`.
double shareOutside(const SpinRatePosterior& posterior, double firstRate, double lastRate);

// How much more counting would settle the question, from the predicted
// counts: with E more yen (m = E / 4 balls) the extra spins K follow the
// beta-binomial of m and the posterior; a count settles when
// P(rate > break-even) after it is at least settledAbove or at most
// settledBelow (the break-even's own error folded in). The advice is the
// least multiple of 4 yen E found by doubling and halving after which at
// least settleShare of the predicted counts settle it. `goal` says which
// side the count leans to now.
enum class CountingGoal { Above, Below, Undecidable };
struct MoreCounting {
    CountingGoal goal = CountingGoal::Undecidable;
    std::optional<double> yen;     // 0 when the question is already settled; none beyond maxMoreYen
    std::optional<double> spins;   // the spins those yen bring at the measured rate
    std::optional<double> settled; // the share of predicted counts that settle it after those yen
};
MoreCounting moreCounting(double spins, double yen, double breakEven, double breakEvenError = 0);

// The share of the predicted counts of `extraBalls` more balls that settle
// the question (the preposterior chance of settling).
double settledShare(const SpinRatePosterior& posterior, double extraBalls, double breakEven, double breakEvenError);

// What the player asks: the texts of the command's options.
struct MeasuredRequest {
    ParameterTexts texts;     // the conditions (the spin rate's text is not read)
    std::string spins;        // S: a whole number, 0 or more
    std::string yen;          // Y: a whole number of yen, a multiple of 4, more than 0
    std::string breakEven;    // empty: from the sweep
    std::int64_t runs = 100;  // runs at each spin rate of the sweep (the most, with a precision target)
    double precision = 0;     // the border's 95 % half-width wanted, spins per 1000 yen; 0: none
};

// The break-even sweep's grid for a posterior: breakEvenGrid, or 16 to
// 16 + 24 k in steps of k when the 99.95th percentile lies above 40.
std::string breakEvenGridFor(const SpinRatePosterior& posterior);

struct MeasuredPlan {
    RunParameters parameters;  // the conditions, with the default spin rate
    double spins = 0, yen = 0, balls = 0;
    std::optional<double> breakEven;  // given
    std::string breakEvenText;        // as given
    std::optional<SweepPlan> sweep;   // when none is given
    double precision = 0;             // the request's
};

// Checks the counts, the break-even, the conditions and the sweep's limits.
Outcome<MeasuredPlan> planMeasured(const MeasuredRequest& request);

struct MeasuredResult {
    RunParameters parameters;
    double spins = 0, yen = 0, balls = 0;
    double measuredRate = 0;  // 1000 S / Y
    SpinRatePosterior posterior;
    double median = 0, low90 = 0, high90 = 0, low95 = 0, high95 = 0;  // spin rates
    std::optional<SweepResult> sweep;  // when the break-even comes from one
    std::string breakEvenText;         // as given, empty for the sweep's
    std::optional<double> breakEven;   // given, or the sweep's; none when its mean does not cross 0
    double breakEvenError = 0;         // the sweep's: the half-width of its 95 % interval / 2
    // Where the sweep's mean does not cross 0: the break-even lies below the
    // first swept rate (BelowGrid) or above the last (AboveGrid), and the
    // chance is a bound: P(rate > first rate) at least, or P(rate > last rate) at most.
    enum class Bound { None, BelowGrid, AboveGrid };
    Bound bound = Bound::None;
    std::optional<double> aboveBreakEven;        // P(rate > breakEven), or the bound
    std::optional<double> expectedDailyNetGain;  // over the posterior, from the sweep's mean curve
    std::optional<double> expectedHourly;        // expectedDailyNetGain / playHours
    std::optional<double> outsideGrid;           // posterior share beyond the swept rates
    MoreCounting more;
};

// The posterior figures alone, with a break-even and its error if there is one.
MeasuredResult measuredPosterior(const MeasuredPlan& plan, std::optional<double> breakEven, double breakEvenError = 0);

// Plays the sweep when there is one (run k at every rate seeded with
// runSeed(seed, k)) and computes everything.
Outcome<MeasuredResult> runMeasured(const MeasuredPlan& plan, std::uint32_t seed, Executor& executor,
                                    const RunControl& control = {});

}  // namespace pachisim::analysis
