// The risk analysis: checks, runs, and the statistics of every day.

#include "pachisim/analysis/risk.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pachisim/analysis/amounts.hpp"
#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::analysis {
namespace {

// The bankroll amounts in the message of a limit: "1000000000000".
std::string wholeText(double value) { return std::to_string(static_cast<long long>(value)); }

// Expects the needs in ascending order and at least one of them, because the maximum is simply the
// last element. The ranks must have been worked out for the same number of runs as there are
// values here.
NeedStatistics needStatistics(const std::vector<double>& sorted, const RiskRanks& ranks) {
    NeedStatistics s;
    for (std::size_t k = 0; k < needPercentiles.size(); ++k)
        s.percentiles[k] = quantileEstimate(sorted, needPercentiles[k], ranks.need[k]);
    s.max = sorted.back();
    return s;
}

// Counts, for each bankroll, the runs whose need ever went above it. A run's need never falls from
// one day to the next, so its last value stands for the whole run. Needs at least one run, since
// the share divides by their number, and at least one day in each.
std::vector<Ruin> ruinShares(const std::vector<double>& bankrolls, const std::vector<RunMoney>& runs) {
    std::vector<Ruin> shares;
    const auto count = static_cast<std::int64_t>(runs.size());
    for (double bankroll : bankrolls) {
        Ruin ruin{bankroll, 0, 0, {}};
        // The comparison is strict: a run that needs exactly 100000 yen survives a bankroll of
        // 100000.
        for (const RunMoney& m : runs)
            if (m.need.back() > bankroll) ++ruin.ruinedRuns;
        ruin.share = static_cast<double>(ruin.ruinedRuns) / static_cast<double>(count);
        ruin.interval = wilsonInterval(ruin.ruinedRuns, count);
        shares.push_back(ruin);
    }
    return shares;
}

}  // namespace

Outcome<std::vector<double>> parseBankrolls(std::string_view text) {
    std::vector<std::string_view> items;
    // A comma can group digits or separate amounts, so the grouped reading is tried first:
    // "100,000" is one amount, while "100000,200000" is split into two.
    if (isGroupedAmount(text)) {
        items.push_back(text);
    } else {
        std::size_t start = 0;
        while (true) {
            // With no further comma, find returns npos, and the minimum turns that into the end of
            // the text. The last item is therefore still added before the loop stops.
            const std::size_t comma = std::min(text.find(',', start), text.size());
            items.push_back(text.substr(start, comma - start));
            if (comma == text.size()) break;
            start = comma + 1;
        }
    }
    std::vector<double> amounts;
    for (std::string_view item : items) {
        const AmountReading reading = readYenAmount(item, maxBankroll);
        if (reading.status == AmountStatus::TooLarge)
            return usageError("error.risk.bankroll.tooLarge",
                              "--bankroll: {0} yen is more than the largest bankroll, {1} yen",
                              {std::string(item), wholeText(maxBankroll)});
        // Quotes the whole option text, not just the item that failed, as the fault may lie in how
        // the commas were read.
        if (reading.status != AmountStatus::Ok)
            return usageError("error.risk.bankroll.shape",
                              "--bankroll expects one yen amount such as 100000 or 100,000, or several in digits "
                              "separated by commas, such as 100000,200000; got '{0}'",
                              {std::string(text)});
        amounts.push_back(reading.value);
    }
    // Counted before duplicates are removed, so repeated amounts also use up the limit.
    if (amounts.size() > maxBankrolls)
        return usageError("error.risk.bankroll.count", "--bankroll: {0} amounts; at most {1} can be given",
                          {std::to_string(amounts.size()), std::to_string(maxBankrolls)});
    // std::unique drops only neighbouring duplicates, so the sort has to come first.
    // 200000,100000,200000 becomes 100000,200000.
    std::sort(amounts.begin(), amounts.end());
    amounts.erase(std::unique(amounts.begin(), amounts.end()), amounts.end());
    return amounts;
}

Outcome<RiskPlan> planRisk(const ParameterTexts& texts, std::int64_t runs, std::vector<double> bankrolls) {
    auto parameters = checkedParameters(texts);
    if (!parameters) return parameters.error();
    RiskPlan plan;
    plan.parameters = *parameters;
    if (runs < 1 || runs > maxRiskRuns)
        return usageError("error.risk.runs", "--runs: {0} is out of range; risk plays 1 to {1} runs",
                          {std::to_string(runs), std::to_string(maxRiskRuns)});
    const std::int32_t days = plan.parameters.dayCount;
    // The range check on the runs comes first, so this product is only formed from a bounded
    // count, in 64 bits.
    if (runs * days > maxRiskRunDays)
        return usageError("error.risk.runDays",
                          "{0} runs × {1} days is {2} days in all; risk plays at most {3} (for example 5000 runs of "
                          "1000 days)",
                          {std::to_string(runs), std::to_string(days), std::to_string(runs * days),
                           std::to_string(maxRiskRunDays)});
    // Only horizons shorter than the plan are kept, then the full length is added. The last
    // horizon is thus the final day, and a standard horizon equal to it is not listed twice.
    for (std::int32_t h : riskHorizons)
        if (h < days) plan.horizons.push_back(h);
    plan.horizons.push_back(days);
    plan.runs = runs;
    plan.bankrolls = std::move(bankrolls);
    return plan;
}

// Turns a day's ball balance into yen. The lowest balance shows how many balls had to be put in;
// saved balls cover that first and cash covers the rest.
DayCash dayCash(const DayOutcome& outcome, const RunParameters& parameters) {
    DayCash c;
    const double shortfall = -outcome.lowestBalance;
    const double saved = parameters.savedBalls;
    if (shortfall > saved) {
        // The cast drops the fraction and the added one pays for the unit that was started: two
        // and a half units beyond the saved balls cost three.
        const auto cashUnits = static_cast<std::int32_t>((shortfall - saved) / ballsPerCashUnit);
        c.cash = static_cast<double>((cashUnits + 1) * cashUnitYen);
    }
    // The balls left at the end are those won back since the lowest point. From a low of -500 to a
    // close of -100, 400 balls are exchanged.
    c.back = (outcome.ballBalance - outcome.lowestBalance) * parameters.exchangeRate;
    return c;
}

// Need is the largest starting sum the run has called for so far. From a wallet of 0, a day with
// 10000 in and 4000 back gives a need of 10000 and a wallet of -6000; 5000 in the next day raises
// the need to 11000.
void RunMoney::addDay(const DayCash& day, double netGain) {
    const double shortfall = day.cash - wallet;  // what the pocket must hold this morning
    const double before = need.empty() ? 0 : need.back();
    need.push_back(shortfall > before ? shortfall : before);
    // Must follow the need, because the day's cash is spent before its return comes in.
    wallet += day.back - day.cash;
    cumulative.push_back((cumulative.empty() ? 0 : cumulative.back()) + netGain);
}

// Ranks depend only on the number of runs, so one set serves every day of the result.
RiskRanks riskRanks(std::int64_t runs) {
    RiskRanks r;
    for (std::size_t k = 0; k < needPercentiles.size(); ++k)
        r.need[k] = quantileRanks(runs, static_cast<double>(needPercentiles[k]) / 100);
    for (std::size_t k = 0; k < cumulativePercentiles.size(); ++k)
        r.cumulative[k] = quantileRanks(runs, static_cast<double>(cumulativePercentiles[k]) / 100);
    return r;
}

// Takes one day's values across all runs, at least one. Both vectors are copies to be sorted here,
// each on its own, so afterwards equal positions no longer belong to the same run.
RiskDay riskDay(std::int32_t day, std::vector<double> cumulative, std::vector<double> need, const RiskRanks& ranks) {
    RiskDay d;
    d.day = day;
    const auto runs = static_cast<std::int64_t>(cumulative.size());
    const double count = static_cast<double>(runs);
    double total = 0;
    for (double c : cumulative) {
        total += c;
        // A run that is exactly even does not count as ahead.
        if (c > 0) ++d.aheadRuns;
    }
    d.aheadShare = static_cast<double>(d.aheadRuns) / count;
    d.aheadInterval = wilsonInterval(d.aheadRuns, runs);
    d.meanCumulative = total / count;
    // The spread divides by runs minus one, so a single run gets an interval of no width. For
    // totals of 0 and 2000 the mean is 1000, the deviation about 1414 and the standard error 1000.
    if (runs > 1) {
        double squares = 0;
        for (double c : cumulative) squares += (c - d.meanCumulative) * (c - d.meanCumulative);
        d.meanInterval = meanInterval(d.meanCumulative, std::sqrt(squares / (count - 1)) / std::sqrt(count), runs - 1);
    } else {
        d.meanInterval = {d.meanCumulative, d.meanCumulative};
    }
    std::sort(cumulative.begin(), cumulative.end());
    for (std::size_t k = 0; k < cumulativePercentiles.size(); ++k)
        d.cumulative[k] = quantileEstimate(cumulative, cumulativePercentiles[k], ranks.cumulative[k]);
    std::sort(need.begin(), need.end());
    d.need = needStatistics(need, ranks);
    // The running low is -need: sorted ascending, it is the need reversed.
    std::vector<double> low(need.rbegin(), need.rend());
    // Needs of 0, 3000 and 8000 become lows of -8000, -3000 and 0, already in ascending order
    // without a second sort.
    for (double& v : low) v = -v;
    for (std::size_t k = 0; k < lowPercentiles.size(); ++k) d.low[k] = percentile(low, lowPercentiles[k]);
    return d;
}

RiskResult summarizeRisk(const RiskPlan& plan, std::uint32_t seed, const std::vector<RunMoney>& runs,
                         Executor& executor) {
    RiskResult r;
    r.parameters = plan.parameters;
    r.runs = static_cast<std::int64_t>(runs.size());
    r.seed = seed;
    r.horizons = plan.horizons;
    const auto days = static_cast<std::size_t>(plan.parameters.dayCount);
    // Sized before the tasks start, so each one writes only its own element and the vector never
    // moves under them.
    r.days.resize(days);
    const RiskRanks ranks = riskRanks(r.runs);
    executor.forEach(days, [&](std::size_t t) {
        std::vector<double> cumulative, need;
        cumulative.reserve(runs.size());
        need.reserve(runs.size());
        for (const RunMoney& m : runs) {
            cumulative.push_back(m.cumulative[t]);
            need.push_back(m.need[t]);
        }
        r.days[t] = riskDay(static_cast<std::int32_t>(t + 1), std::move(cumulative), std::move(need), ranks);
    });
    r.ruin = ruinShares(plan.bankrolls, runs);
    return r;
}

// Plays runs from up to but not including to, each into its own slot.
std::optional<std::vector<RunMoney>> playRiskRuns(const RiskPlan& plan, std::uint32_t seed, std::int64_t from,
                                                  std::int64_t to, Executor& executor, const RunControl& control) {
    const auto days = static_cast<std::size_t>(plan.parameters.dayCount);
    std::vector<RunMoney> runs(static_cast<std::size_t>(to - from));
    const bool complete = forEachRun(executor, runs.size(), control, [&](std::size_t offset) {
        RandomSource source;
        // The seed comes from the run's absolute number, not its place in the batch, so playing in
        // several batches gives the same runs as playing in one.
        source.seed(runSeed(seed, static_cast<std::uint64_t>(from) + offset));
        RunMoney& money = runs[offset];
        money.cumulative.reserve(days);
        money.need.reserve(days);
        simulateRun(plan.parameters, source, [&](const DayReport& d) {
            money.addDay(dayCash(d.outcome, plan.parameters), d.outcome.dayNetGain);
        });
    });
    // A cancelled batch is dropped whole, since some of its runs may be empty or incomplete.
    if (!complete) return std::nullopt;
    return runs;
}

// With a positive target, plays in growing steps until every ruin interval is narrow enough or the
// steps run out; otherwise plays all planned runs at once.
Outcome<RiskResult> runRisk(const RiskPlan& plan, std::uint32_t seed, Executor& executor, const RunControl& control,
                            double target) {
    std::vector<RunMoney> runs;
    const auto play = [&](std::size_t from, std::size_t to) {
        auto part = playRiskRuns(plan, seed, static_cast<std::int64_t>(from), static_cast<std::int64_t>(to), executor,
                                 control);
        if (!part) return false;
        runs.insert(runs.end(), std::make_move_iterator(part->begin()), std::make_move_iterator(part->end()));
        return true;
    };
    Precision precision;
    if (target > 0) {
        precision.target = target;
        std::size_t done = 0;
        // Steps are running totals, so only the runs from done up to the step are new.
        for (std::int64_t step : precisionSteps(plan.runs)) {
            if (!play(done, static_cast<std::size_t>(step)))
                return Error{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
            done = static_cast<std::size_t>(step);
            // Starts as true and one wide interval clears it. The shares are taken over all runs
            // so far; an interval from 0.10 to 0.14 has a half-width of 0.02. With no bankrolls,
            // the first step already meets the target.
            precision.met = true;
            for (const Ruin& ruin : ruinShares(plan.bankrolls, runs))
                precision.met = precision.met && (ruin.interval.high - ruin.interval.low) / 2 <= target;
            if (precision.met) break;
        }
        precision.runs = static_cast<std::int64_t>(done);
    } else if (!play(0, static_cast<std::size_t>(plan.runs))) {
        return Error{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
    }
    RiskResult result = summarizeRisk(plan, seed, runs, executor);
    result.precision = precision;
    return result;
}

// Runs are numbered from 0, and the count is that of the runs actually played, which may be fewer
// than planned.
std::uint32_t lastSeed(const RiskResult& risk) { return runSeed(risk.seed, static_cast<std::uint64_t>(risk.runs - 1)); }

}  // namespace pachisim::analysis
