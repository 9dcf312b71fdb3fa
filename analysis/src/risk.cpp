// The risk analysis: checks, runs, and the statistics of every day.

#include "pachisim/analysis/risk.hpp"

#include <algorithm>
#include <string>

#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::analysis {
namespace {

// The bankroll amounts in the message of a limit: "1000000000000".
std::string wholeText(double value) { return std::to_string(static_cast<long long>(value)); }

NeedStatistics needStatistics(const std::vector<double>& sorted) {
    NeedStatistics s;
    for (std::size_t k = 0; k < needPercentiles.size(); ++k) s.percentiles[k] = percentile(sorted, needPercentiles[k]);
    s.max = sorted.back();
    return s;
}

}  // namespace

Outcome<std::vector<double>> parseBankrolls(std::string_view text) {
    std::vector<double> amounts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string_view item = text.substr(start, comma - start);
        if (item.empty() || item.size() > 13 || item.find_first_not_of("0123456789") != std::string_view::npos)
            return usageError("error.risk.bankroll.shape",
                              "--bankroll expects whole yen amounts separated by commas, without thousands separators, "
                              "for example 100000,200000; got '{0}'",
                              {std::string(text)});
        double value = 0;
        for (char c : item) value = value * 10 + (c - '0');  // exact: at most 13 digits
        if (value > maxBankroll)
            return usageError("error.risk.bankroll.tooLarge",
                              "--bankroll: {0} yen is more than the largest bankroll, {1} yen",
                              {std::string(item), wholeText(maxBankroll)});
        amounts.push_back(value);
        if (comma == text.size()) break;
        start = comma + 1;
    }
    if (amounts.size() > maxBankrolls)
        return usageError("error.risk.bankroll.count", "--bankroll: {0} amounts; at most {1} can be given",
                          {std::to_string(amounts.size()), std::to_string(maxBankrolls)});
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
    if (runs * days > maxRiskRunDays)
        return usageError("error.risk.runDays",
                          "{0} runs × {1} days is {2} days in all; risk plays at most {3} (for example 5000 runs of "
                          "1000 days)",
                          {std::to_string(runs), std::to_string(days), std::to_string(runs * days),
                           std::to_string(maxRiskRunDays)});
    for (std::int32_t h : riskHorizons)
        if (h < days) plan.horizons.push_back(h);
    plan.horizons.push_back(days);
    plan.runs = runs;
    plan.bankrolls = std::move(bankrolls);
    return plan;
}

void MoneyState::addDay(double investment, double netGain) {
    const double shortfall = investment - cumulative;  // what the pocket must hold this morning
    if (shortfall > need) need = shortfall;
    cumulative += netGain;
}

RunMoney runMoney(const std::vector<double>& investments, const std::vector<double>& netGains) {
    RunMoney money;
    MoneyState state;
    for (std::size_t t = 0; t < investments.size(); ++t) {
        state.addDay(investments[t], netGains[t]);
        money.cumulative.push_back(state.cumulative);
        money.need.push_back(state.need);
    }
    return money;
}

RiskDay riskDay(std::int32_t day, std::vector<double> cumulative, std::vector<double> need) {
    RiskDay d;
    d.day = day;
    const double count = static_cast<double>(cumulative.size());
    double total = 0;
    for (double c : cumulative) {
        total += c;
        if (c > 0) ++d.aheadRuns;
    }
    d.aheadShare = static_cast<double>(d.aheadRuns) / count;
    d.meanCumulative = total / count;
    std::sort(cumulative.begin(), cumulative.end());
    for (std::size_t k = 0; k < cumulativePercentiles.size(); ++k)
        d.cumulative[k] = percentile(cumulative, cumulativePercentiles[k]);
    std::sort(need.begin(), need.end());
    d.need = needStatistics(need);
    return d;
}

RiskResult summarizeRisk(const RiskPlan& plan, std::uint32_t seed, const std::vector<RunMoney>& runs,
                         Executor& executor) {
    RiskResult r;
    r.parameters = plan.parameters;
    r.runs = plan.runs;
    r.seed = seed;
    r.horizons = plan.horizons;
    const auto days = static_cast<std::size_t>(plan.parameters.dayCount);
    r.days.resize(days);
    executor.forEach(days, [&](std::size_t t) {
        std::vector<double> cumulative, need;
        cumulative.reserve(runs.size());
        need.reserve(runs.size());
        for (const RunMoney& m : runs) {
            cumulative.push_back(m.cumulative[t]);
            need.push_back(m.need[t]);
        }
        r.days[t] = riskDay(static_cast<std::int32_t>(t + 1), std::move(cumulative), std::move(need));
    });
    for (double bankroll : plan.bankrolls) {
        Ruin ruin{bankroll, 0, 0};
        for (const RunMoney& m : runs)
            if (m.need.back() > bankroll) ++ruin.ruinedRuns;
        ruin.share = static_cast<double>(ruin.ruinedRuns) / static_cast<double>(runs.size());
        r.ruin.push_back(ruin);
    }
    return r;
}

Outcome<RiskResult> runRisk(const RiskPlan& plan, std::uint32_t seed, Executor& executor, const RunControl& control) {
    const auto days = static_cast<std::size_t>(plan.parameters.dayCount);
    std::vector<RunMoney> runs(static_cast<std::size_t>(plan.runs));
    const bool complete = forEachRun(executor, runs.size(), control, [&](std::size_t index) {
        RandomSource source;
        source.seed(runSeed(seed, index));
        RunMoney& money = runs[index];
        money.cumulative.reserve(days);
        money.need.reserve(days);
        MoneyState state;
        simulateRun(plan.parameters, source, [&](const DayReport& d) {
            state.addDay(d.outcome.dayInvestment, d.outcome.dayNetGain);
            money.cumulative.push_back(state.cumulative);
            money.need.push_back(state.need);
        });
    });
    if (!complete) return Error{ErrorKind::Cancelled, "cancelled", -1, "error.cancelled", {}};
    return summarizeRisk(plan, seed, runs, executor);
}

std::uint32_t lastSeed(const RiskResult& risk) { return runSeed(risk.seed, static_cast<std::uint64_t>(risk.runs - 1)); }

}  // namespace pachisim::analysis
