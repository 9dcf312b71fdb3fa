// `pachisim days`: one seeded run, exactly as `run` plays it, shown day by
// day with the cumulative net gain, then a summary: the six figures, the
// worst day, the share of winning days, percentiles of the daily net gain,
// the deepest drawdown and the expected hourly result; optionally the
// balance graph as an SVG plot.

#include <algorithm>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

#include "commands.hpp"
#include "output_file.hpp"
#include "statistics.hpp"
#include "svg_plot.hpp"

namespace pachisim::cli {

namespace {

struct DaysOptions {
    ParameterTexts texts;
    std::string seed;
    std::string format;
    std::string plot;
};

constexpr int kDayPercentiles[] = {5, 25, 50, 75, 95};

// What the summary of a run shows.
struct DaysSummary {
    RunResults results;
    std::int32_t worstDay = 0;  // first day with the lowest net gain
    double worstNetGain = 0;
    std::int32_t winningDays = 0;  // days with a net gain above 0
    double winningShare = 0;
    double percentiles[std::size(kDayPercentiles)] = {};
    Drawdown drawdown;
    double meanNetGain = 0;  // sumNetGain / dayCount, not truncated
    double hourly = 0;       // meanNetGain / playHours
};

// `gains` are the days' net gains in day order; the summary sorts its own copy.
DaysSummary summarize(const std::vector<DayReport>& days, std::vector<double> gains,
                      const std::vector<double>& cumulative, const RunTally& tally,
                      const RunParameters& parameters) {
    DaysSummary s;
    s.results = summarizeRun(tally, parameters.dayCount);
    for (const DayReport& d : days) {
        if (s.worstDay == 0 || d.outcome.dayNetGain < s.worstNetGain) {
            s.worstDay = d.day;
            s.worstNetGain = d.outcome.dayNetGain;
        }
        if (d.outcome.dayNetGain > 0) ++s.winningDays;
    }
    const double dayCount = static_cast<double>(parameters.dayCount);
    s.winningShare = s.winningDays / dayCount;
    std::sort(gains.begin(), gains.end());
    for (std::size_t k = 0; k < std::size(kDayPercentiles); ++k) s.percentiles[k] = percentile(gains, kDayPercentiles[k]);
    s.drawdown = deepestDrawdown(cumulative);
    s.meanNetGain = tally.sumNetGain / dayCount;
    s.hourly = s.meanNetGain / parameters.playHours;
    return s;
}

// The day table's columns: heading and the value of a day.
struct Column {
    const char* heading;
    const char* key;
    double (*value)(const DayReport&, double cumulative);
};

const Column kColumns[] = {
    {"day", "day", [](const DayReport& d, double) { return static_cast<double>(d.day); }},
    {"spins", "spins", [](const DayReport& d, double) { return d.spins; }},
    {"first hits", "firstHits", [](const DayReport& d, double) { return d.firstHits; }},
    {"longest chain", "longestChain", [](const DayReport& d, double) { return d.longestChain; }},
    {"ball balance", "ballBalance", [](const DayReport& d, double) { return d.outcome.ballBalance; }},
    {"lowest balance", "lowestBalance", [](const DayReport& d, double) { return d.outcome.lowestBalance; }},
    {"investment", "dayInvestment", [](const DayReport& d, double) { return d.outcome.dayInvestment; }},
    {"net gain", "dayNetGain", [](const DayReport& d, double) { return d.outcome.dayNetGain; }},
    {"cumulative", "cumulativeNetGain", [](const DayReport&, double c) { return c; }},
};

nlohmann::ordered_json summaryJson(const DaysSummary& s) {
    nlohmann::ordered_json percentiles;
    for (std::size_t k = 0; k < std::size(kDayPercentiles); ++k)
        percentiles["p" + std::to_string(kDayPercentiles[k])] = s.percentiles[k];
    const Drawdown& d = s.drawdown;
    nlohmann::ordered_json drawdown{{"amount", d.amount}};
    if (d.amount > 0) {
        drawdown["peakDay"] = d.peakDay;
        drawdown["peakCumulativeNetGain"] = d.peakValue;
        drawdown["troughDay"] = d.troughDay;
        drawdown["troughCumulativeNetGain"] = d.troughValue;
    } else {
        drawdown["peakDay"] = nullptr;
        drawdown["troughDay"] = nullptr;
    }
    return nlohmann::ordered_json{
        {"results", resultsJson(s.results)},
        {"worstDay", {{"day", s.worstDay}, {"dayNetGain", s.worstNetGain}}},
        {"winningDays", s.winningDays},
        {"winningDayShare", s.winningShare},
        {"dailyNetGainPercentiles", percentiles},
        {"deepestDrawdown", drawdown},
        {"meanDailyNetGain", s.meanNetGain},
        {"expectedHourlyResult", s.hourly},
    };
}

void writeTable(std::ostream& out, const std::vector<DayReport>& days, const std::vector<double>& cumulative) {
    std::vector<std::vector<std::string>> cells(days.size());
    std::vector<std::size_t> widths;
    for (const Column& c : kColumns) widths.push_back(displayWidth(c.heading));
    for (std::size_t i = 0; i < days.size(); ++i) {
        for (std::size_t k = 0; k < std::size(kColumns); ++k) {
            cells[i].push_back(formatNumber(kColumns[k].value(days[i], cumulative[i])));
            widths[k] = std::max(widths[k], displayWidth(cells[i].back()));
        }
    }
    for (std::size_t k = 0; k < std::size(kColumns); ++k) out << "  " << padLeft(kColumns[k].heading, widths[k]);
    out << '\n';
    for (const auto& row : cells) {
        for (std::size_t k = 0; k < row.size(); ++k) out << "  " << padLeft(row[k], widths[k]);
        out << '\n';
    }
}

void writeSummaryText(std::ostream& out, const DaysSummary& s, std::int32_t dayCount) {
    const auto row = [&](std::string_view label, const std::string& value) {
        out << "  " << padRight(label, 22) << value << '\n';
    };
    writeResultsText(out, s.results);
    out << '\n';
    row("worst day", "day " + std::to_string(s.worstDay) + ", " + formatFixed(s.worstNetGain, 0) + " 円");
    row("winning days", formatFixed(s.winningShare * 100, 1) + " % (" + std::to_string(s.winningDays) + " of " +
                            std::to_string(dayCount) + ")");
    std::string percentiles;
    for (std::size_t k = 0; k < std::size(kDayPercentiles); ++k) {
        percentiles += (k ? "  " : "") + std::string("p") + std::to_string(kDayPercentiles[k]) + " " +
                       formatFixed(s.percentiles[k], 0);
    }
    row("daily net gain", percentiles + " 円");
    const Drawdown& d = s.drawdown;
    row("deepest drawdown",
        d.amount > 0 ? formatFixed(d.amount, 0) + " 円, from day " + std::to_string(d.peakDay) + " (" +
                           formatFixed(d.peakValue, 0) + " 円) to day " + std::to_string(d.troughDay) + " (" +
                           formatFixed(d.troughValue, 0) + " 円)"
                     : std::string("none: the cumulative net gain never falls"));
    row("mean daily net gain", formatFixed(s.meanNetGain, 1) + " 円");
    row("expected hourly", formatFixed(s.hourly, 1) + " 円 per hour");
    out << "\nAmounts in the summary are rounded for reading; --format=json gives them exactly. Percentiles\n"
           "interpolate linearly between closest ranks; the cumulative net gain starts at 0 before day 1.\n";
}

// A short line of the conditions for a plot's subtitle.
std::string conditionsLine(const RunParameters& p) {
    return formatNumber(p.exchangeRate) + " yen/ball, " + formatNumber(p.spinRate) + " spins/1000 yen, " +
           formatNumber(p.ballsPerRound) + " balls/round, support " + formatNumber(p.supportBallDelta) + ", " +
           formatNumber(p.playHours) + " h/day, " + formatNumber(p.savedBalls) + " saved balls, carry-over " +
           std::to_string(p.carryOver);
}

int executeDays(const DaysOptions& options, std::ostream& out, std::ostream& err) {
    const auto parameters = validatedParameters(options.texts, err);
    if (!parameters) return kExitBadParameter;
    if (!options.plot.empty()) checkWritable(options.plot);
    const std::uint32_t seed = seedOrClock(options.seed);
    RandomSource source;
    source.seed(seed);
    std::vector<DayReport> days;
    days.reserve(static_cast<std::size_t>(parameters->dayCount));
    const RunTally tally = playRunTally(*parameters, source, [&](const DayReport& d) { days.push_back(d); });

    std::vector<double> gains;
    for (const DayReport& d : days) gains.push_back(d.outcome.dayNetGain);
    const std::vector<double> cumulative = cumulativeSums(gains);
    const DaysSummary summary = summarize(days, gains, cumulative, tally, *parameters);

    if (!options.plot.empty()) {
        DaysPlot plot;
        plot.title = "Cumulative net gain over " + std::to_string(parameters->dayCount) +
                     (parameters->dayCount == 1 ? " day" : " days") + " (seed " + std::to_string(seed) + ")";
        plot.subtitle = conditionsLine(*parameters) + "; mean " + formatFixed(summary.meanNetGain, 0) + " yen a day";
        plot.cumulative = cumulative;
        plot.drawdown = summary.drawdown;
        writeFileAtomically(options.plot, renderDaysPlot(plot));
    }

    if (options.format == "csv") {
        if (options.seed.empty()) err << "pachisim days: seed " << seed << " (repeat with --seed=" << seed << ")\n";
        for (std::size_t k = 0; k < std::size(kColumns); ++k) out << (k ? "," : "") << kColumns[k].key;
        out << '\n';
        for (std::size_t i = 0; i < days.size(); ++i) {
            for (std::size_t k = 0; k < std::size(kColumns); ++k)
                out << (k ? "," : "") << formatNumber(kColumns[k].value(days[i], cumulative[i]));
            out << '\n';
        }
        return kExitOk;
    }
    if (options.format == "json") {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        for (std::size_t i = 0; i < days.size(); ++i) {
            nlohmann::ordered_json row;
            for (const Column& c : kColumns) row[c.key] = jsonNumber(c.value(days[i], cumulative[i]));
            row["day"] = days[i].day;
            rows.push_back(std::move(row));
        }
        const nlohmann::ordered_json document{{"seed", seed},
                                              {"parameters", parametersJson(*parameters)},
                                              {"days", rows},
                                              {"summary", summaryJson(summary)}};
        out << document.dump(2) << '\n';
        return kExitOk;
    }
    writeRunHeading(out, *parameters, seed);
    out << "\nDays (balls; investment, net gain and cumulative net gain in 円)\n";
    writeTable(out, days, cumulative);
    out << "\nSummary\n";
    writeSummaryText(out, summary, parameters->dayCount);
    return kExitOk;
}

}  // namespace

Command addDaysCommand(CLI::App& app) {
    auto options = std::make_shared<DaysOptions>();
    CLI::App* command = app.add_subcommand("days", "Play one seeded run and show it day by day, with a summary");
    addParameterOptions(*command, options->texts);
    addSeedOption(*command, options->seed, "seed of the random source");
    addFormatOption(*command, options->format, {"text", "csv", "json"});
    addPlotOption(*command, options->plot, "also draw the cumulative net gain over the days");
    return Command{command, [options](std::ostream& out, std::ostream& err) { return executeDays(*options, out, err); }};
}

}  // namespace pachisim::cli
