// Bankroll, ruin and horizons: many seeded runs of the same conditions,
// and for every day t of them the spread of the cumulative net gain C_t
// (C_0 = 0, C_t = C_{t-1} + G_t) and of the cash bankroll needed so far.
// The pocket holds cash only: a day takes cash_t = (cashUnits + 1) * 500
// yen when its shortfall is more than the saved balls (else 0), and gives
// back_t = (ballBalance - lowestBalance) * exchangeRate at closing; with
// W_t the sum over s <= t of (back_s - cash_s), the cash a player must bring
// on day 1 never to run short by day t is
// need_t = max(0, max over s = 1..t of (cash_s - W_{s-1})).
// The saved balls stay at the hall and are shown apart.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pachisim/analysis/executor.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/day.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

// Limits that keep a risk analysis to seconds and its memory small: every
// run keeps two doubles a day until the statistics are made (80 MB at most).
inline constexpr std::int64_t maxRiskRuns = 100000;
inline constexpr std::int64_t maxRiskRunDays = 5000000;  // runs x days
inline constexpr std::size_t maxBankrolls = 20;
inline constexpr double maxBankroll = 1e12;  // yen

// The horizons shown besides the last day, when the run is that long.
inline constexpr std::array<std::int32_t, 6> riskHorizons = {1, 7, 30, 100, 365, 1000};

// Percentiles of the cumulative net gain on each day, and of the bankroll needed.
inline constexpr std::array<int, 5> cumulativePercentiles = {5, 25, 50, 75, 95};
inline constexpr std::array<int, 4> needPercentiles = {50, 90, 95, 99};
// Percentiles of the pocket's running low (-need_t) on each day, for the fan chart.
inline constexpr std::array<int, 5> lowPercentiles = {5, 25, 50, 75, 95};

// Reads "--bankroll": one yen amount when the whole text is a grouped
// amount ("100,000", "100,000円"), otherwise yen amounts in digits
// ("50000", "50000円") separated by commas; 1 to maxBankrolls of them,
// each at most maxBankroll. Returned ascending, each amount once; a usage
// error with the reason otherwise.
Outcome<std::vector<double>> parseBankrolls(std::string_view text);

// The cash of one day in the pocket model: what it takes out of the pocket
// and what its closing gives back.
struct DayCash {
    double cash = 0;  // (cashUnits + 1) * 500 when the shortfall exceeds the saved balls, else 0
    double back = 0;  // (ballBalance - lowestBalance) * exchangeRate
};
DayCash dayCash(const DayOutcome& outcome, const RunParameters& parameters);

// A risk analysis that passed every check.
struct RiskPlan {
    RunParameters parameters;
    std::int64_t runs = 0;
    std::vector<double> bankrolls;      // ascending
    std::vector<std::int32_t> horizons;  // riskHorizons up to the day count, then the day count itself
};

// Checks the conditions (BrokenRule), the run count and the limits (Usage).
Outcome<RiskPlan> planRisk(const ParameterTexts& texts, std::int64_t runs, std::vector<double> bankrolls);

// The 95 % rank intervals of the percentiles for a number of runs,
// computed once for all days.
struct RiskRanks {
    std::array<std::optional<RankInterval>, needPercentiles.size()> need;
    std::array<std::optional<RankInterval>, cumulativePercentiles.size()> cumulative;
};
RiskRanks riskRanks(std::int64_t runs);

// The spread of the cash bankroll needed over the runs.
struct NeedStatistics {
    std::array<QuantileEstimate, needPercentiles.size()> percentiles{};
    double max = 0;  // the largest of the runs
};

// One day t over all runs.
struct RiskDay {
    std::int32_t day = 0;
    std::int64_t aheadRuns = 0;  // runs with C_t > 0
    double aheadShare = 0;
    Interval aheadInterval;      // Wilson, 95 %
    double meanCumulative = 0;   // sum of C_t over the runs in run order, divided by the runs
    Interval meanInterval;       // Student t, 95 %
    std::array<QuantileEstimate, cumulativePercentiles.size()> cumulative{};  // percentiles of C_t
    NeedStatistics need;         // of need_t
    std::array<double, lowPercentiles.size()> low{};  // percentiles of -need_t
};

// The share of runs that run short of one bankroll within the run's days.
struct Ruin {
    double bankroll = 0;
    std::int64_t ruinedRuns = 0;  // runs whose need over all days is greater than the bankroll
    double share = 0;
    Interval interval;            // Wilson, 95 %
};

struct RiskResult {
    RunParameters parameters;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;           // run r is seeded with runSeed(seed, r)
    std::vector<RiskDay> days;        // days 1 to dayCount
    std::vector<std::int32_t> horizons;
    std::vector<Ruin> ruin;           // one per bankroll, ascending
    Precision precision;              // the target of --precision and whether it was met

    // The statistics of day `day` (1 to dayCount).
    const RiskDay& onDay(std::int32_t day) const { return days[static_cast<std::size_t>(day - 1)]; }
    // The bankroll needed over all days.
    const NeedStatistics& need() const { return days.back().need; }
};

// One run's money day by day: element t - 1 of each is the value after day t.
struct RunMoney {
    std::vector<double> cumulative;  // C_t
    std::vector<double> need;        // need_t
    double wallet = 0;               // W after the days added so far

    // Adds the next day from its cash and net gain: C, W and need stepped in order.
    void addDay(const DayCash& cash, double netGain);
};

// The statistics of the plan's runs already played (`runs` in run order,
// each of the plan's day count); the days are summarised on `executor`.
RiskResult summarizeRisk(const RiskPlan& plan, std::uint32_t seed, const std::vector<RunMoney>& runs,
                         Executor& executor);

// Runs `from` to `to` - 1 of the plan (0 <= from <= to), run r from
// runSeed(seed, r), its money at index r - from; none when cancelled.
// runRisk plays its runs through this, so parts of one plan played apart
// (the page's workers) and put together in run order summarise to the same
// result, bit for bit.
std::optional<std::vector<RunMoney>> playRiskRuns(const RiskPlan& plan, std::uint32_t seed, std::int64_t from,
                                                  std::int64_t to, Executor& executor, const RunControl& control = {});

// Plays the plan's runs on `executor`, run r from runSeed(seed, r). The
// result does not depend on the executor. With a precision target
// (`target` > 0, a share such as 0.01), runs go in seed order and the
// target, every ruin share's 95 % half-width at most `target`, is checked
// after 100, 200, 400, ... runs, up to the plan's runs.
Outcome<RiskResult> runRisk(const RiskPlan& plan, std::uint32_t seed, Executor& executor,
                            const RunControl& control = {}, double target = 0);

// The seed of the last run.
std::uint32_t lastSeed(const RiskResult& risk);

}  // namespace pachisim::analysis
