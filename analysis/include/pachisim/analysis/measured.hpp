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

// The spin rates of the break-even sweep: 16 to 40 in steps of 1. Outside
// them the mean curve goes on along its end segments.
inline constexpr const char* breakEvenGrid = "spin-rate=16:40:1";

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

// The posterior density of the spin rate at `rate` (per spin per 1000 yen).
double spinRateDensity(const SpinRatePosterior& posterior, double rate);

// The posterior mean of the piecewise-linear curve through (rates[i],
// values[i]) (rates ascending, 2 or more), extended along its end segments
// beyond the first and the last rate. Exact in the beta functions: each
// piece is a line, whose mean is a difference of regularised incomplete
// beta functions of (a, b) and (a + 1, b).
double posteriorMeanOfCurve(const SpinRatePosterior& posterior, std::span<const double> rates,
                            std::span<const double> values);

// The posterior share of rates below the first or above the last of `rates`.
double shareOutside(const SpinRatePosterior& posterior, double firstRate, double lastRate);

// How much more counting, at the measured rate, would decide the question:
// the least multiple of 4 yen E such that, with the counts grown to Y + E
// yen and spins S (Y + E) / Y (the measured ratio kept), P(rate > breakEven)
// is at least 95 % (when the measured rate is above the break-even) or at
// most 5 % (when it is below). None when the measured rate equals the
// break-even or when more than maxMoreYen would be needed.
enum class CountingGoal { Above, Below, Undecidable };
struct MoreCounting {
    CountingGoal goal = CountingGoal::Undecidable;
    std::optional<double> yen;     // 0 when the question is already decided
    std::optional<double> spins;   // the spins those yen bring at the measured rate
};
MoreCounting moreCounting(double spins, double yen, double breakEven);

// What the player asks: the texts of the command's options.
struct MeasuredRequest {
    ParameterTexts texts;     // the conditions (the spin rate's text is not read)
    std::string spins;        // S: a whole number, 0 or more
    std::string yen;          // Y: a whole number of yen, a multiple of 4, more than 0
    std::string breakEven;    // empty: from the sweep
    std::int64_t runs = 100;  // runs at each spin rate of the sweep
};

struct MeasuredPlan {
    RunParameters parameters;  // the conditions, with the default spin rate
    double spins = 0, yen = 0, balls = 0;
    std::optional<double> breakEven;  // given
    std::optional<SweepPlan> sweep;   // when none is given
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
    std::optional<double> breakEven;   // given, or the sweep's; none when its mean does not cross 0
    std::optional<double> aboveBreakEven;        // P(rate > breakEven)
    std::optional<double> expectedDailyNetGain;  // over the posterior, from the sweep's mean curve
    std::optional<double> expectedHourly;        // expectedDailyNetGain / playHours
    std::optional<double> outsideGrid;           // posterior share beyond the swept rates
    MoreCounting more;
};

// The posterior figures alone, with a break-even if there is one.
MeasuredResult measuredPosterior(const MeasuredPlan& plan, std::optional<double> breakEven);

// Plays the sweep when there is one (run k at every rate seeded with
// runSeed(seed, k)) and computes everything.
Outcome<MeasuredResult> runMeasured(const MeasuredPlan& plan, std::uint32_t seed, Executor& executor,
                                    const RunControl& control = {});

}  // namespace pachisim::analysis
