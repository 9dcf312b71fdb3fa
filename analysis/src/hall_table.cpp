// The hall table: one sweep whose grid holds every cell's spin rates and
// the player's, so that each seed is recorded once and replayed for all.

#include "pachisim/analysis/hall_table.hpp"

#include <string>
#include <utility>

#include "pachisim/analysis/conditions.hpp"
#include "pachisim/analysis/grid.hpp"
#include "pachisim/fields.hpp"

namespace pachisim::analysis {

// Lays out one flat grid, cell after cell: balls per 100 yen in the outer loop, saved balls in the
// inner one, and in each cell the swept spin rates followed by the player's own. runHallTable
// finds its results by this order alone, so the two must change together.
Outcome<HallTablePlan> planHallTable(const ParameterTexts& texts, std::int64_t runs) {
    ParameterTexts read = texts;
    // Each cell sets its own exchange rate and saved balls, so the texts given for these two are
    // replaced by defaults before the check and cannot make it fail.
    for (const Condition c : {Condition::ExchangeRate, Condition::SavedBalls})
        read.texts[indexOf(c)] = std::string(conditionFields[indexOf(c)].defaultText);
    const auto parameters = checkedParameters(read);
    if (!parameters) return parameters.error();
    if (runs < 1 || runs > maxHallTableRuns) {
        return usageError("error.table.runs", "--runs: {0} is out of range; the table plays 1 to {1} runs",
                          {std::to_string(runs), std::to_string(maxHallTableRuns)});
    }
    auto vary = parseVary(hallTableGrid);
    if (!vary) return vary.error();
    auto sweep = planSweep(read, *vary, runs);
    if (!sweep) return sweep.error();

    HallTablePlan plan;
    plan.parameters = *parameters;
    // Taken before the grid is swapped for the repeated one below; from then on this is the only
    // record of how many spin rates a cell has.
    plan.gridValues = sweep->gridParameters.size();
    plan.sweep = *std::move(sweep);
    std::vector<RunParameters> all;
    std::vector<GridValue> grid;
    for (const double balls : hallBallsPer100Yen) {
        for (const double saved : hallSavedBalls) {
            // The bound is inclusive: the extra pass, g == gridValues, adds the player's own
            // parameters. With 3 swept rates a cell fills 4 entries, so cell 2 starts at entry 8.
            for (std::size_t g = 0; g <= plan.gridValues; ++g) {
                RunParameters p = g < plan.gridValues ? plan.sweep.gridParameters[g] : plan.parameters;
                // Yen per ball from balls per 100 yen: 25 balls make 4 yen a ball.
                p.exchangeRate = 100 / balls;
                p.savedBalls = saved;
                // The earlier check saw the default exchange rate and saved balls, so each
                // combination is checked again with the cell's values.
                if (const auto rule = brokenRule(p)) return *rule;
                all.push_back(p);
                grid.push_back(g < plan.gridValues ? plan.sweep.vary.grid[g] : GridValue{"", p.spinRate});
            }
        }
    }
    // planSweep counted the runs of a single cell's rates; this counts those of all cells, in
    // double so that the product cannot overflow an integer.
    if (static_cast<double>(all.size()) * static_cast<double>(runs) > static_cast<double>(maxSweepTotalRuns)) {
        return usageError("error.table.runs", "--runs: {0} is out of range; the table plays 1 to {1} runs",
                          {std::to_string(runs), std::to_string(maxHallTableRuns)});
    }
    plan.sweep.gridParameters = std::move(all);
    plan.sweep.vary.grid = std::move(grid);
    return plan;
}

Outcome<HallTableResult> runHallTable(const HallTablePlan& plan, std::uint32_t seed, Executor& executor,
                                      const RunControl& control) {
    const auto sweep = runSweep(plan.sweep, seed, executor, control);
    if (!sweep) return sweep.error();
    HallTableResult table;
    table.parameters = plan.parameters;
    table.runs = plan.sweep.runs;
    table.seed = seed;
    table.vary = plan.sweep.vary;
    // The first cell's swept rates come first in the grid, so cutting it to gridValues leaves them
    // once, without the player's rate or the repeats.
    table.vary.grid.resize(plan.gridValues);
    const std::size_t stride = plan.gridValues + 1;
    std::size_t cell = 0;
    // The same nesting as in planHallTable, with cell counting the pairs passed, so cell * stride
    // is the first entry of this pair.
    for (const double balls : hallBallsPer100Yen) {
        for (const double saved : hallSavedBalls) {
            std::vector<double> values, means, errors;
            for (std::size_t g = 0; g < plan.gridValues; ++g) {
                values.push_back(plan.sweep.vary.grid[g].value);
                means.push_back(sweep->values[cell * stride + g].daily.mean);
                errors.push_back(sweep->values[cell * stride + g].daily.standardError);
            }
            HallCell c;
            c.ballsPer100Yen = balls;
            c.exchangeRate = 100 / balls;
            c.savedBalls = saved;
            // As a spin-rate sweep finds it: in 1 / spin rate, with the 95 % band.
            c.border = findBreakEven(values, means, errors, studentT975(plan.sweep.runs * plan.sweep.base.dayCount - 1),
                                     true);
            // The player's entry is the last of the cell, after the swept rates, and stays out of
            // the border search.
            c.atSpinRate = sweep->values[cell * stride + plan.gridValues];
            table.cells.push_back(std::move(c));
            ++cell;
        }
    }
    return table;
}

}  // namespace pachisim::analysis
