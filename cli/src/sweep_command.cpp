// `pachisim sweep`: one parameter stepped over a grid, N seeded runs at
// every grid value (the same seeds at each value), the runs spread over the
// cores. Per value: the mean daily net gain with its standard error, the
// hourly result, percentiles of the runs' average day, the share of runs
// ahead and the means of the six figures; then where the mean crosses 0.

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <vector>

#include "commands.hpp"
#include "grid.hpp"
#include "output_file.hpp"
#include "parallel.hpp"
#include "progress.hpp"
#include "statistics.hpp"
#include "svg_plot.hpp"

namespace pachisim::cli {

namespace {

// Limits that keep a sweep to minutes and its memory small.
constexpr std::int64_t kMaxRuns = 100000;          // runs at each grid value
constexpr std::int64_t kMaxTotalRuns = 1000000;    // runs at all grid values together
constexpr double kMaxBudgetedSpins = 1e11;         // spin budgets of all days of all runs
constexpr int kMaxThreads = 1024;

struct SweepOptions {
    ParameterTexts texts;
    std::string vary;
    std::int64_t runs = 100;
    std::string seed;
    int threads = 0;  // 0: all cores
    std::string format;
    std::string plot;
};

// What one run leaves for the statistics.
struct RunRecord {
    RunSpread spread;
    RunResults results;
};

constexpr int kRunPercentiles[] = {5, 50, 95};

// The statistics of one grid value.
struct ValueStatistics {
    PooledMean daily;     // mean daily net gain over all days of all runs, and its standard error
    double hourly = 0;    // daily.mean / playHours
    double percentiles[std::size(kRunPercentiles)] = {};  // of the runs' average daily net gain
    std::int64_t aheadRuns = 0;  // runs whose net gain over all days is above 0
    double aheadShare = 0;
    std::array<double, 6> figureMeans{};  // means of the six figures over the runs
};

std::array<std::int32_t, 6> figuresOf(const RunResults& r) {
    return {r.longestChain, r.averagePayout, r.bestWin, r.averageInvestment, r.maxInvestment, r.averageNetGain};
}

constexpr std::array<const char*, 6> kFigureKeys = {"longestChain",      "averagePayout", "bestWin",
                                                    "averageInvestment", "maxInvestment", "averageNetGain"};

constexpr std::array<const char*, 6> kFieldKeys = {"exchangeRate", "spinRate", "ballsPerRound",
                                                   "supportBallDelta", "playHours", "savedBalls"};

// The varied parameter in words, for the plot's title.
constexpr std::array<const char*, 6> kPlotNames = {"exchange rate", "spin rate",   "balls per round",
                                                   "support delta", "play hours", "saved balls"};

// The varied parameter with its unit, for the plot's axis.
constexpr std::array<const char*, 6> kAxisLabels = {
    "Exchange rate (yen per ball)",        "Spin rate (spins per 1000 yen)",
    "Balls per jackpot round",             "Support delta (balls per supported spin)",
    "Play hours per day",                  "Saved balls per day",
};

ValueStatistics statisticsOf(std::span<const RunRecord> runs, std::int32_t days, double playHours) {
    ValueStatistics s;
    std::vector<RunSpread> spreads;
    std::vector<double> averages;
    for (const RunRecord& r : runs) {
        spreads.push_back(r.spread);
        averages.push_back(r.spread.sum / static_cast<double>(days));
        if (r.spread.sum > 0) ++s.aheadRuns;
        const auto figures = figuresOf(r.results);
        for (std::size_t k = 0; k < 6; ++k) s.figureMeans[k] += figures[k];
    }
    const double count = static_cast<double>(runs.size());
    for (double& m : s.figureMeans) m /= count;
    s.daily = pooledMean(spreads, days);
    s.hourly = s.daily.mean / playHours;
    std::sort(averages.begin(), averages.end());
    for (std::size_t k = 0; k < std::size(kRunPercentiles); ++k) s.percentiles[k] = percentile(averages, kRunPercentiles[k]);
    s.aheadShare = static_cast<double>(s.aheadRuns) / count;
    return s;
}

// A right-aligned text table with a heading row.
void writeTable(std::ostream& out, const std::vector<std::string>& headings,
                const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const std::string& h : headings) widths.push_back(displayWidth(h));
    for (const auto& row : rows)
        for (std::size_t k = 0; k < row.size(); ++k) widths[k] = std::max(widths[k], displayWidth(row[k]));
    const auto line = [&](const std::vector<std::string>& cells) {
        for (std::size_t k = 0; k < cells.size(); ++k) out << "  " << padLeft(cells[k], widths[k]);
        out << '\n';
    };
    line(headings);
    for (const auto& row : rows) line(row);
}

// The sweep as computed, ready to be shown.
struct Sweep {
    Vary vary;
    RunParameters base;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;
    std::vector<ValueStatistics> values;
    std::optional<BreakEven> breakEven;
};

std::uint32_t lastSeed(const Sweep& s) { return static_cast<std::uint32_t>(s.seed + static_cast<std::uint32_t>(s.runs - 1)); }

std::string breakEvenText(const Sweep& s, double value) { return formatFixed(value, s.vary.decimals + 2); }

// "19.10 to 19.45"; an end at the edge of the grid may lie beyond it.
std::string intervalText(const Sweep& s, const BreakEven& b) {
    return breakEvenText(s, b.low) + (b.lowAtGridEnd ? " or below" : "") + " to " + breakEvenText(s, b.high) +
           (b.highAtGridEnd ? " or above" : "");
}

// "Break-even spin-rate: 19.274 (±2 standard errors: 19.10 to 19.45)" or why there is none.
std::string breakEvenSentence(const Sweep& s) {
    const std::string& name = s.vary.name;
    if (!s.breakEven) {
        bool below = true;
        for (const ValueStatistics& v : s.values) below = below && v.daily.mean < 0;
        return "The mean daily net gain does not cross 0 between " + s.vary.grid.front().text + " and " +
               s.vary.grid.back().text + ": it stays " + (below ? "below" : "above") + " 0 at every value of the grid.";
    }
    const BreakEven& b = *s.breakEven;
    std::string text = "Break-even " + name + ": " + breakEvenText(s, b.value) +
                       " (±2 standard errors: " + intervalText(s, b) + ")";
    if (b.crossings > 1)
        text += "\nThe mean crosses 0 " + std::to_string(b.crossings) + " times along the grid; the first crossing is shown.";
    return text;
}

void writeText(std::ostream& out, const Sweep& s) {
    const Vary& vary = s.vary;
    const std::int32_t days = s.base.dayCount;
    out << "ミラクシオ sweep: " << vary.name << " from " << vary.from << " to " << vary.to << " step " << vary.step
        << " (" << vary.grid.size() << (vary.grid.size() == 1 ? " value" : " values") << "), " << s.runs
        << (s.runs == 1 ? " run" : " runs") << " of " << days << (days == 1 ? " day" : " days")
        << " at each value\n";
    out << "Seeds " << s.seed << " to " << lastSeed(s) << " at every value (repeat with --seed=" << s.seed << ")\n\n";
    out << "Parameters\n";
    writeParametersText(out, s.base, vary.field);

    out << "\nDaily net gain in 円 by " << vary.name
        << ": mean over all days of all runs with its standard error, the expected\n"
           "hourly result, percentiles of the runs' average day, and the share of runs that end ahead\n";
    std::vector<std::vector<std::string>> rows;
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const ValueStatistics& v = s.values[g];
        rows.push_back({vary.grid[g].text, formatFixed(v.daily.mean, 1), formatFixed(v.daily.standardError, 1),
                        formatFixed(v.hourly, 1), formatFixed(v.percentiles[0], 0), formatFixed(v.percentiles[1], 0),
                        formatFixed(v.percentiles[2], 0), formatFixed(v.aheadShare * 100, 1) + " %"});
    }
    writeTable(out, {vary.name, "mean", "±SE", "per hour", "p5", "p50", "p95", "ahead"}, rows);

    out << "\nMeans of the six figures over the runs\n";
    std::vector<std::string> headings{vary.name};
    for (const FieldLabels& l : resultLabels()) headings.emplace_back(l.name);
    rows.clear();
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        std::vector<std::string> row{vary.grid[g].text};
        for (double m : s.values[g].figureMeans) row.push_back(formatFixed(m, 1));
        rows.push_back(std::move(row));
    }
    writeTable(out, headings, rows);
    out << '\n' << breakEvenSentence(s) << '\n';
    out << "\nAmounts are rounded for reading; --format=json gives them exactly. The standard error is that of\n"
           "the mean of all days; percentiles interpolate linearly between closest ranks.\n";
}

void writeCsv(std::ostream& out, const Sweep& s) {
    out << kFieldKeys[static_cast<std::size_t>(s.vary.field)]
        << ",meanDailyNetGain,standardError,expectedHourlyResult,p5AverageDailyNetGain,p50AverageDailyNetGain,"
           "p95AverageDailyNetGain,aheadShare";
    out << ",meanLongestChain,meanAveragePayout,meanBestWin,meanAverageInvestment,meanMaxInvestment,"
           "meanAverageNetGain\n";
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const ValueStatistics& v = s.values[g];
        out << formatNumber(s.vary.grid[g].value) << ',' << formatNumber(v.daily.mean) << ','
            << formatNumber(v.daily.standardError) << ',' << formatNumber(v.hourly);
        for (double p : v.percentiles) out << ',' << formatNumber(p);
        out << ',' << formatNumber(v.aheadShare);
        for (double m : v.figureMeans) out << ',' << formatNumber(m);
        out << '\n';
    }
}

void writeJson(std::ostream& out, const Sweep& s) {
    const Vary& vary = s.vary;
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const GridValue& g : vary.grid) values.push_back(g.value);
    nlohmann::ordered_json parameters = parametersJson(s.base);
    parameters[kFieldKeys[static_cast<std::size_t>(vary.field)]] = nullptr;

    nlohmann::ordered_json grid = nlohmann::ordered_json::array();
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        const ValueStatistics& v = s.values[g];
        nlohmann::ordered_json percentiles, means;
        for (std::size_t k = 0; k < std::size(kRunPercentiles); ++k)
            percentiles["p" + std::to_string(kRunPercentiles[k])] = v.percentiles[k];
        for (std::size_t k = 0; k < 6; ++k) means[kFigureKeys[k]] = v.figureMeans[k];
        grid.push_back({{"value", vary.grid[g].value},
                        {"meanDailyNetGain", v.daily.mean},
                        {"standardError", v.daily.standardError},
                        {"expectedHourlyResult", v.hourly},
                        {"averageDailyNetGainPercentiles", percentiles},
                        {"aheadRuns", v.aheadRuns},
                        {"aheadShare", v.aheadShare},
                        {"meanResults", means}});
    }
    nlohmann::ordered_json breakEven = nullptr;
    if (s.breakEven) {
        const BreakEven& b = *s.breakEven;
        breakEven = {{"value", b.value},         {"low", b.low},
                     {"high", b.high},           {"lowAtGridEnd", b.lowAtGridEnd},
                     {"highAtGridEnd", b.highAtGridEnd}, {"crossings", b.crossings}};
    }
    const nlohmann::ordered_json document{
        {"seed", s.seed},
        {"runs", s.runs},
        {"vary", {{"name", vary.name}, {"from", vary.from}, {"to", vary.to}, {"step", vary.step}, {"values", values}}},
        {"parameters", parameters},
        {"grid", grid},
        {"breakEven", breakEven},
    };
    out << document.dump(2) << '\n';
}

std::string sweepPlotSvg(const Sweep& s) {
    SweepPlot plot;
    plot.title = "Mean daily net gain by " + std::string(kPlotNames[static_cast<std::size_t>(s.vary.field)]) + " (" + std::to_string(s.runs) + " runs of " +
                 std::to_string(s.base.dayCount) + " days at each value)";
    plot.subtitle = "seeds " + std::to_string(s.seed) + " to " + std::to_string(lastSeed(s)) + "; " +
                    (s.breakEven ? "break-even " + breakEvenText(s, s.breakEven->value)
                                 : std::string("the mean does not cross 0 on this grid"));
    plot.axisLabel = kAxisLabels[static_cast<std::size_t>(s.vary.field)];
    for (std::size_t g = 0; g < s.values.size(); ++g) {
        plot.values.push_back(s.vary.grid[g].value);
        plot.means.push_back(s.values[g].daily.mean);
        plot.low.push_back(s.values[g].percentiles[0]);
        plot.high.push_back(s.values[g].percentiles[2]);
    }
    plot.breakEven = s.breakEven;
    if (s.breakEven) {
        plot.breakEvenText = breakEvenText(s, s.breakEven->value);
        plot.intervalText = intervalText(s, *s.breakEven);
    }
    return renderSweepPlot(plot);
}

// Refuses, before any work, a sweep that would run for hours or use too much memory.
void checkLimits(const Sweep& s) {
    const auto values = static_cast<std::int64_t>(s.vary.grid.size());
    if (values * s.runs > kMaxTotalRuns) {
        throw UsageError(std::to_string(values) + " grid values × " + std::to_string(s.runs) + " runs is " +
                         std::to_string(values * s.runs) + " runs; a sweep plays at most " +
                         std::to_string(kMaxTotalRuns) + " runs in all");
    }
    double spins = 0;
    for (const GridValue& g : s.vary.grid) {
        const double hours = s.vary.field == 4 ? g.value : s.base.playHours;
        spins += static_cast<double>(s.runs) * s.base.dayCount * (spinsPerHour * hours);
    }
    if (spins > kMaxBudgetedSpins) {
        throw UsageError("this sweep would play about " + formatFixed(spins / 1e9, 1) +
                         " billion spins; a sweep plays at most 100 billion (1e11) budgeted spins in all, for "
                         "example 30 values × 1000 runs of 1000 days of 12 hours (90 billion)");
    }
    if (s.runs * s.base.dayCount < 2)
        throw UsageError("a sweep needs at least 2 days per grid value (--runs × --days) for its standard error");
}

int executeSweep(const SweepOptions& options, const CLI::App& command, bool showProgress, std::ostream& out,
                 std::ostream& err) {
    Sweep s;
    s.vary = parseVary(options.vary);
    const std::string option = "--" + s.vary.name;
    if (command.count(option) > 0)
        throw UsageError(option + " cannot be given together with --vary=" + s.vary.name + "=...");

    // The other parameters are judged with the default in the varied field.
    const RunParameters defaults = parseRunParameters(defaultParameterTexts());
    s.base = withValue(parseRunParameters(options.texts), s.vary.field, fieldValue(defaults, s.vary.field));
    if (const auto rule = firstFailingRule(s.base)) {
        err << ruleMessage(*rule) << '\n';
        return kExitBadParameter;
    }
    std::vector<RunParameters> gridParameters;
    for (const GridValue& g : s.vary.grid) {
        gridParameters.push_back(withValue(s.base, s.vary.field, g.value));
        if (const auto rule = firstFailingRule(gridParameters.back()))
            throw UsageError("--vary: " + s.vary.name + "=" + g.text + " breaks the rule of its field: " +
                             std::string(ruleMessage(*rule)));
    }
    s.runs = options.runs;
    checkLimits(s);
    const int threads = options.threads > 0 ? options.threads : availableThreads();
    s.seed = seedOrClock(options.seed);
    if (!options.plot.empty()) checkWritable(options.plot);

    const auto runs = static_cast<std::size_t>(s.runs);
    const std::int32_t days = s.base.dayCount;
    std::vector<RunRecord> records(gridParameters.size() * runs);
    {
        Progress progress(err, records.size(), "runs", showProgress);
        parallelFor(records.size(), threads, [&](std::size_t index) {
            const RunParameters& parameters = gridParameters[index / runs];
            RandomSource source;
            source.seed(static_cast<std::uint32_t>(s.seed + static_cast<std::uint32_t>(index % runs)));
            std::vector<double> gains;
            gains.reserve(static_cast<std::size_t>(days));
            const RunTally tally = playRunTally(parameters, source, [&](const DayReport& d) {
                gains.push_back(d.outcome.dayNetGain);
            });
            records[index] = RunRecord{runSpread(gains), summarizeRun(tally, days)};
            progress.advance();
        });
    }

    std::vector<double> means, errors;
    for (std::size_t g = 0; g < gridParameters.size(); ++g) {
        const std::span<const RunRecord> slice(records.data() + g * runs, runs);
        s.values.push_back(statisticsOf(slice, days, gridParameters[g].playHours));
        means.push_back(s.values.back().daily.mean);
        errors.push_back(s.values.back().daily.standardError);
    }
    std::vector<double> gridValues;
    for (const GridValue& g : s.vary.grid) gridValues.push_back(g.value);
    s.breakEven = findBreakEven(gridValues, means, errors);

    if (!options.plot.empty()) writeFileAtomically(options.plot, sweepPlotSvg(s));
    if (options.format == "csv") {
        if (options.seed.empty())
            err << "pachisim sweep: seeds " << s.seed << " to " << lastSeed(s) << " (repeat with --seed=" << s.seed
                << ")\n";
        writeCsv(out, s);
    } else if (options.format == "json") {
        writeJson(out, s);
    } else {
        writeText(out, s);
    }
    return kExitOk;
}

}  // namespace

Command addSweepCommand(CLI::App& app, bool showProgress) {
    auto options = std::make_shared<SweepOptions>();
    CLI::App* command = app.add_subcommand(
        "sweep", "Step one parameter over a grid, play many seeded runs at each value, and find the break-even value");
    command
        ->add_option("--vary", options->vary,
                     "the parameter to step and its grid: NAME=FROM:TO:STEP, NAME one of exchange-rate, spin-rate, "
                     "balls-per-round, support-delta, play-hours, saved-balls; values FROM + i*STEP up to TO")
        ->type_name("NAME=FROM:TO:STEP")
        ->required();
    addParameterOptions(*command, options->texts);
    command->add_option("--runs", options->runs, "runs at each grid value")
        ->type_name("N")
        ->default_str("100")
        ->check(CLI::Range(std::int64_t{1}, kMaxRuns));
    addSeedOption(*command, options->seed, "seed of the first run; run k at every grid value uses seed + k");
    command->add_option("--threads", options->threads, "threads that play the runs; default: all cores")
        ->type_name("N")
        ->check(CLI::Range(1, kMaxThreads));
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "also draw the mean daily net gain against the varied value");
    return Command{command, [options, command, showProgress](std::ostream& out, std::ostream& err) {
                       return executeSweep(*options, *command, showProgress, out, err);
                   }};
}

}  // namespace pachisim::cli
