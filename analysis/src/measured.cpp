// The measured spin rate: its posterior, the break-even, and how much more
// counting would decide.

#include "pachisim/analysis/measured.hpp"

#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/special_functions/beta.hpp>

#include <algorithm>
#include <cmath>

#include "pachisim/analysis/amounts.hpp"
#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/grid.hpp"
#include "pachisim/fields.hpp"

namespace pachisim::analysis {
namespace {

// Boost.Math in double throughout (no promotion to long double, which
// differs between platforms and is slow in WebAssembly), and no exceptions:
// the inputs are checked before any call.
using namespace boost::math::policies;
using BetaPolicy =
    policy<promote_float<false>, promote_double<false>, domain_error<ignore_error>, pole_error<ignore_error>,
           overflow_error<ignore_error>, underflow_error<ignore_error>, denorm_error<ignore_error>,
           evaluation_error<ignore_error>, rounding_error<ignore_error>, indeterminate_result_error<ignore_error>>;
using Beta = boost::math::beta_distribution<double, BetaPolicy>;
using Normal = boost::math::normal_distribution<double, BetaPolicy>;

// The midpoints of `nodes` equal quantile steps of the standard Normal.
std::vector<double> normalNodes(int nodes) {
    std::vector<double> z;
    const Normal standard(0, 1);
    for (int k = 0; k < nodes; ++k) z.push_back(quantile(standard, (k + 0.5) / nodes));
    return z;
}

// P(rate > B) over the nodes of B ~ Normal(breakEven, error^2).
double probabilityAboveAt(const SpinRatePosterior& p, double breakEven, double error, const std::vector<double>& z) {
    if (error == 0) return probabilityAbove(p, breakEven);
    double total = 0;
    for (double node : z) total += probabilityAbove(p, breakEven + error * node);
    return total / static_cast<double>(z.size());
}

// The nodes of the search for more counting, fewer than for the figure shown.
constexpr int kSearchNodes = 64;

// The share of q in [0, 1] at a spin rate.
double shareOf(double rate) { return std::clamp(rate / ratePerBallShare, 0.0, 1.0); }

// I_x(a, b), the regularised incomplete beta function.
double ibeta(double a, double b, double x) { return boost::math::ibeta(a, b, x, BetaPolicy()); }

// A count given as digits only: a value, or the usage error that says what
// is wrong. `key` names the count's messages ("error.measured.spins"), and
// the English patterns follow it.
struct CountMessages {
    const char* key;
    const char* empty;
    const char* negative;
    const char* notWhole;
    const char* tooLarge;
};
constexpr CountMessages kSpinsMessages = {
    "error.measured.spins", "--spins: give the spins you counted, a whole number such as 210",
    "--spins: '{0}' is negative; spins are counted from 0", "--spins: '{0}' is not a whole number of spins",
    "--spins: '{0}' is too large"};
constexpr CountMessages kYenMessages = {
    "error.measured.yen", "--yen: give the yen you counted, a whole number such as 10000",
    "--yen: '{0}' is negative; yen are counted from 0", "--yen: '{0}' is not a whole number of yen",
    "--yen: '{0}' is too large"};

Outcome<double> wholeCount(const std::string& text, const CountMessages& m) {
    const std::string key = m.key;
    if (text.empty()) return usageError(key + ".empty", m.empty, {});
    if (text.find_first_not_of("0123456789") != std::string::npos) {
        if (text[0] == '-' && text.size() > 1) return usageError(key + ".negative", m.negative, {text});
        return usageError(key + ".notWhole", m.notWhole, {text});
    }
    const std::size_t first = std::min(text.find_first_not_of('0'), text.size());
    if (text.size() - first > 12) return usageError(key + ".tooLarge", m.tooLarge, {text});
    double value = 0;
    for (char c : text) value = value * 10 + (c - '0');  // exact: at most 12 digits
    return value;
}

}  // namespace

SpinRatePosterior spinRatePosterior(double spins, double balls) { return {spins + 0.5, balls - spins + 0.5}; }

double spinRateQuantile(const SpinRatePosterior& p, double probability) {
    return ratePerBallShare * quantile(Beta(p.a, p.b), probability);
}

double probabilityAbove(const SpinRatePosterior& p, double rate) {
    if (rate <= 0) return 1;
    if (rate >= ratePerBallShare) return 0;
    return cdf(complement(Beta(p.a, p.b), rate / ratePerBallShare));
}

double spinRateDensity(const SpinRatePosterior& p, double rate) {
    if (!(rate > 0 && rate < ratePerBallShare)) return 0;
    return pdf(Beta(p.a, p.b), rate / ratePerBallShare) / ratePerBallShare;
}

double probabilityAbove(const SpinRatePosterior& p, double breakEven, double error, int nodes) {
    return probabilityAboveAt(p, breakEven, error, error == 0 ? std::vector<double>{} : normalNodes(nodes));
}

double posteriorMeanOfCurve(const SpinRatePosterior& p, std::span<const double> rates, std::span<const double> values) {
    // On a piece from share lo to hi where the curve is v + slope (r - r0):
    // E[curve; piece] = (v - slope r0) (F(hi) - F(lo)) + slope 250 m (G(hi) - G(lo)),
    // F = I(a, b), G = I(a + 1, b), m = a / (a + b): the partial first moment
    // of a beta. Below the first rate and above the last the curve is held
    // at its end values.
    const double m = p.a / (p.a + p.b);
    const std::size_t pieces = rates.size() - 1;
    double mean = values.front() * ibeta(p.a, p.b, shareOf(rates.front())) +
                  values.back() * probabilityAbove(p, rates.back());
    for (std::size_t i = 0; i < pieces; ++i) {
        const double slope = (values[i + 1] - values[i]) / (rates[i + 1] - rates[i]);
        const double lo = shareOf(rates[i]);
        const double hi = shareOf(rates[i + 1]);
        const double mass = ibeta(p.a, p.b, hi) - ibeta(p.a, p.b, lo);
        const double moment = ratePerBallShare * m * (ibeta(p.a + 1, p.b, hi) - ibeta(p.a + 1, p.b, lo));
        mean += (values[i] - slope * rates[i]) * mass + slope * moment;
    }
    return mean;
}

double shareOutside(const SpinRatePosterior& p, double firstRate, double lastRate) {
    return ibeta(p.a, p.b, shareOf(firstRate)) + probabilityAbove(p, lastRate);
}

namespace {

// The share of predicted counts that settle, with the nodes of B given.
double settledShareAt(const SpinRatePosterior& p, double extraBalls, double breakEven, double error,
                      const std::vector<double>& z) {
    const auto chance = [&](double k) {
        return probabilityAboveAt({p.a + k, p.b + extraBalls - k}, breakEven, error, z);
    };
    if (extraBalls == 0) {
        const double now = chance(0);
        return now >= settledAbove || now <= settledBelow ? 1 : 0;
    }
    // The chance rises with the extra spins K: the counts that settle are
    // K <= kLow and K >= kHigh.
    const auto firstAtLeast = [&](auto&& holds) {  // the least K in 0..m that holds, m + 1 if none
        double lo = 0, hi = extraBalls + 1;
        while (lo < hi) {
            const double mid = std::floor((lo + hi) / 2);
            if (holds(mid)) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    };
    const double kHigh = firstAtLeast([&](double k) { return chance(k) >= settledAbove; });
    const double kLow = firstAtLeast([&](double k) { return chance(k) > settledBelow; }) - 1;
    // The beta-binomial weights from the mode outwards, by the ratio of
    // neighbours: w(k + 1) / w(k) = (m - k) (k + a) / ((k + 1) (m - k - 1 + b)).
    const double m = extraBalls;
    const auto ratio = [&](double k) { return (m - k) * (k + p.a) / ((k + 1) * (m - k - 1 + p.b)); };
    double mode = std::floor(m * p.a / (p.a + p.b));
    while (mode < m && ratio(mode) > 1) mode += 1;
    while (mode > 0 && ratio(mode - 1) < 1) mode -= 1;
    double total = 0, settled = 0;
    const auto add = [&](double k, double w) {
        total += w;
        if (k <= kLow || k >= kHigh) settled += w;
    };
    add(mode, 1);
    for (double k = mode, w = 1; k < m;) {
        w *= ratio(k);
        k += 1;
        add(k, w);
        if (w < 1e-18 * total) break;
    }
    for (double k = mode, w = 1; k > 0;) {
        w /= ratio(k - 1);
        k -= 1;
        add(k, w);
        if (w < 1e-18 * total) break;
    }
    return settled / total;
}

}  // namespace

double settledShare(const SpinRatePosterior& p, double extraBalls, double breakEven, double error) {
    return settledShareAt(p, extraBalls, breakEven, error, error == 0 ? std::vector<double>{} : normalNodes(kSearchNodes));
}

MoreCounting moreCounting(double spins, double yen, double breakEven, double error) {
    MoreCounting more;
    const SpinRatePosterior p = spinRatePosterior(spins, yen / yenPerBall);
    const std::vector<double> z = error == 0 ? std::vector<double>{} : normalNodes(kSearchNodes);
    more.goal = probabilityAboveAt(p, breakEven, error, z) >= 0.5 ? CountingGoal::Above : CountingGoal::Below;
    const auto share = [&](double extra) { return settledShareAt(p, extra / yenPerBall, breakEven, error, z); };
    // The first multiple of 4 yen whose predicted counts settle it often
    // enough: by doubling, then by halving the gap.
    double lo = 0, hi = 0;
    double found = share(0);
    if (found < settleShare) {
        hi = yenPerBall;
        while ((found = share(hi)) < settleShare) {
            lo = hi;
            if (hi == maxMoreYen) return more;
            hi = std::min(hi * 2, maxMoreYen);
        }
        while (hi - lo > yenPerBall) {
            const double mid = lo + yenPerBall * std::floor((hi - lo) / (2 * yenPerBall));
            const double atMid = share(mid);
            if (atMid >= settleShare) {
                hi = mid;
                found = atMid;
            } else {
                lo = mid;
            }
        }
    }
    more.yen = hi;
    more.spins = spins * hi / yen;
    more.settled = found;
    return more;
}

std::string breakEvenGridFor(const SpinRatePosterior& posterior) {
    const double top = spinRateQuantile(posterior, 0.9995);
    if (!(top > 40)) return breakEvenGrid;
    const double step = std::ceil((top - 16) / (breakEvenGridValues - 1));
    return "spin-rate=16:" + std::to_string(static_cast<long long>(16 + step * (breakEvenGridValues - 1))) + ":" +
           std::to_string(static_cast<long long>(step));
}

Outcome<MeasuredPlan> planMeasured(const MeasuredRequest& request) {
    MeasuredPlan plan;
    const std::size_t spinRate = indexOf(Condition::SpinRate);
    const RunParameters defaults = parseRunParameters(defaultParameterTexts());
    plan.parameters = withDecimalValue(parseRunParameters(request.texts), spinRate, defaults.spinRate);
    if (auto error = brokenRule(plan.parameters)) return *std::move(error);

    const auto spins = wholeCount(request.spins, kSpinsMessages);
    if (!spins) return spins.error();
    // The yen counted are a yen amount: "10000", "10,000" or "10,000円".
    const AmountReading amount = readYenAmount(request.yen, 999999999999);  // 12 digits, as the spins
    const auto yen = amount.status == AmountStatus::Ok
                         ? Outcome<double>(amount.value)
                         : amount.status == AmountStatus::TooLarge
                               ? Outcome<double>(usageError("error.measured.yen.tooLarge", kYenMessages.tooLarge, {request.yen}))
                               : wholeCount(request.yen, kYenMessages);
    if (!yen) return yen.error();
    if (*yen == 0) return usageError("error.measured.yen.zero", "--yen: the yen counted must be more than 0", {});
    if (*yen > maxMeasuredYen)
        return usageError("error.measured.yen.max", "--yen: {0} is more than 100000000 yen of counting", {request.yen});
    if (std::fmod(*yen, yenPerBall) != 0)
        return usageError("error.measured.yen.multiple", "--yen: {0} is not a multiple of 4 yen (4 yen buy one ball)",
                          {request.yen});
    plan.spins = *spins;
    plan.yen = *yen;
    plan.balls = *yen / yenPerBall;
    if (plan.spins > plan.balls)
        return usageError("error.measured.spins.perBall",
                          "--spins: {0} spins from {1} yen ({2} balls) is more than one spin a ball",
                          {request.spins, request.yen, std::to_string(static_cast<long long>(plan.balls))});

    if (!request.breakEven.empty()) {
        const std::string& text = request.breakEven;
        const std::size_t point = text.find('.');
        const bool plain = text.find_first_not_of("0123456789.") == std::string::npos &&
                           text.find_first_of("0123456789") != std::string::npos &&
                           (point == std::string::npos || text.find('.', point + 1) == std::string::npos);
        if (!plain)
            return usageError("error.measured.breakEven.shape",
                              "--break-even: '{0}' is not a plain decimal number such as 17.7", {text});
        const double value = parseDecimalText(text);
        if (!(value > 0 && value <= ratePerBallShare))
            return usageError("error.measured.breakEven.range",
                              "--break-even: {0} is out of range; a spin rate is more than 0 and at most 250 (a spin "
                              "for every ball)",
                              {text});
        plan.breakEven = value;
        plan.breakEvenText = text;
        return plan;
    }
    const std::string grid = breakEvenGridFor(spinRatePosterior(plan.spins, plan.balls));
    auto sweep = planSweep(request.texts, parseVary(grid).value(), request.runs);
    if (!sweep) {
        // The sweep's own limits, said as the break-even sweep's.
        const Error& error = sweep.error();
        const std::string rates = std::to_string(parseVary(grid).value().grid.size());
        if (error.key == "error.sweep.totalRuns")
            return usageError("error.measured.sweepRuns",
                              "--runs: the break-even sweep plays {0} spin rates × {1} runs, {2} runs in all; it plays "
                              "at most {3}",
                              {rates, error.arguments[1], error.arguments[2], error.arguments[3]});
        if (error.key == "error.sweep.spins")
            return usageError("error.measured.sweepSpins",
                              "the break-even sweep ({0} spin rates × {1} runs) would play about {2} billion spins; it "
                              "plays at most 100 billion (1e11)",
                              {rates, std::to_string(request.runs), error.arguments[0]});
        return error;
    }
    plan.sweep = std::move(sweep).value();
    plan.precision = request.precision;
    return plan;
}

MeasuredResult measuredPosterior(const MeasuredPlan& plan, std::optional<double> breakEven, double breakEvenError) {
    MeasuredResult r;
    r.parameters = plan.parameters;
    r.spins = plan.spins;
    r.yen = plan.yen;
    r.balls = plan.balls;
    r.measuredRate = 1000 * plan.spins / plan.yen;
    r.posterior = spinRatePosterior(plan.spins, plan.balls);
    r.median = spinRateQuantile(r.posterior, 0.5);
    r.low90 = spinRateQuantile(r.posterior, 0.05);
    r.high90 = spinRateQuantile(r.posterior, 0.95);
    r.low95 = spinRateQuantile(r.posterior, 0.025);
    r.high95 = spinRateQuantile(r.posterior, 0.975);
    r.breakEvenText = plan.breakEvenText;
    r.breakEven = breakEven;
    r.breakEvenError = breakEvenError;
    if (breakEven) {
        r.aboveBreakEven = probabilityAbove(r.posterior, *breakEven, breakEvenError);
        r.more = moreCounting(plan.spins, plan.yen, *breakEven, breakEvenError);
    }
    return r;
}

namespace {

// The error of the sweep's break-even: half the half-width of its 95 %
// interval; a side cut off at the grid's end does not count.
double breakEvenError(const BreakEven& b) {
    const double below = b.value - b.low, above = b.high - b.value;
    if (b.lowAtGridEnd && !b.highAtGridEnd) return above / 2;
    if (b.highAtGridEnd && !b.lowAtGridEnd) return below / 2;
    if (b.lowAtGridEnd && b.highAtGridEnd) return std::max(below, above) / 2;
    return (b.high - b.low) / 4;
}

}  // namespace

Outcome<MeasuredResult> runMeasured(const MeasuredPlan& plan, std::uint32_t seed, Executor& executor,
                                    const RunControl& control) {
    if (!plan.sweep) return measuredPosterior(plan, plan.breakEven);
    auto sweep = runSweep(*plan.sweep, seed, executor, control, plan.precision);
    if (!sweep) return sweep.error();
    MeasuredResult r = sweep->breakEven ? measuredPosterior(plan, sweep->breakEven->value, breakEvenError(*sweep->breakEven))
                                        : measuredPosterior(plan, std::nullopt);
    std::vector<double> rates, means;
    for (std::size_t g = 0; g < sweep->values.size(); ++g) {
        rates.push_back(sweep->vary.grid[g].value);
        means.push_back(sweep->values[g].daily.mean);
    }
    if (!sweep->breakEven) {
        // The break-even lies beyond the swept rates: a bound on the chance.
        const bool below = means.front() > 0;
        r.bound = below ? MeasuredResult::Bound::BelowGrid : MeasuredResult::Bound::AboveGrid;
        r.aboveBreakEven = probabilityAbove(r.posterior, below ? rates.front() : rates.back());
    }
    r.expectedDailyNetGain = posteriorMeanOfCurve(r.posterior, rates, means);
    r.expectedHourly = *r.expectedDailyNetGain / plan.parameters.playHours;
    r.outsideGrid = shareOutside(r.posterior, rates.front(), rates.back());
    r.sweep = std::move(sweep).value();
    return r;
}

}  // namespace pachisim::analysis
