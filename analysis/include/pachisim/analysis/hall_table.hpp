// The table a player takes into the hall: the border (the break-even spin
// rate, with its +-2 standard error interval) and the hourly result at the
// player's spin rate, for each common exchange rate (given as balls per
// 100 yen: 等価 25, 28, 30, 33, 40) played on won or saved balls (saved
// balls 1e9) or on cash (saved balls 0). The other conditions are the
// player's. Every cell comes from the same seeds: each seed is played once
// and its money replayed for every cell and spin rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pachisim/analysis/executor.hpp"
#include "pachisim/analysis/outcome.hpp"
#include "pachisim/analysis/statistics.hpp"
#include "pachisim/analysis/sweep.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

// The rows: balls per 100 yen; the exchange rate is 100 / N yen a ball.
inline constexpr std::array<double, 5> hallBallsPer100Yen = {25, 28, 30, 33, 40};
// The columns: saved balls a day (as good as unlimited, and none).
inline constexpr std::array<double, 2> hallSavedBalls = {1e9, 0};
// The spin rates swept for the border of every cell.
inline constexpr std::string_view hallTableGrid = "spin-rate=15.5:40:0.5";
inline constexpr std::int64_t maxHallTableRuns = 1000;

struct HallTablePlan {
    RunParameters parameters;  // the player's conditions (exchange rate and saved balls not read)
    SweepPlan sweep;           // every cell's grid and then the player's spin rate, cell after cell
    std::size_t gridValues = 0;
};

// Reads the conditions (the exchange rate's and saved balls' texts are
// not read) and checks the runs and the limits.
Outcome<HallTablePlan> planHallTable(const ParameterTexts& texts, std::int64_t runs);

struct HallCell {
    double ballsPer100Yen = 0;
    double exchangeRate = 0;  // 100 / ballsPer100Yen
    double savedBalls = 0;
    std::optional<BreakEven> border;  // none when the mean never crosses 0 on the grid
    ValueStatistics atSpinRate;       // at the player's spin rate: daily mean, its error, hourly
};

struct HallTableResult {
    RunParameters parameters;
    std::int64_t runs = 0;
    std::uint32_t seed = 0;       // run k of every cell is seeded with runSeed(seed, k)
    Vary vary;                    // the grid of the border
    std::vector<HallCell> cells;  // row after row: each exchange rate, won balls then cash
};

Outcome<HallTableResult> runHallTable(const HallTablePlan& plan, std::uint32_t seed, Executor& executor,
                                      const RunControl& control = {});

}  // namespace pachisim::analysis
