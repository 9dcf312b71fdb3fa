// The catalogue of the eight conditions and the six figures: for each its
// place in field order, command-line option name, JSON key, form label and
// unit label (UTF-8), and, for the conditions, the default text. Every front
// end and renderer takes these facts from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim {

// One of the eight conditions, in field order.
struct ConditionField {
    std::string_view option;       // command-line option without "--": "spin-rate"
    std::string_view key;          // JSON key of the parameters: "spinRate"
    std::string_view label;        // the form's label: "回転率"
    std::string_view unit;         // the form's unit label: "回／千円"
    std::string_view defaultText;  // the form's initial text: "20.0"
};


inline constexpr std::array<ConditionField, conditionCount> conditionFields = {{
    {"exchange-rate", "exchangeRate", "換金率", "円", "3.0"},
    {"spin-rate", "spinRate", "回転率", "回／千円", "20.0"},
    {"balls-per-round", "ballsPerRound", "大当出玉", "玉／１Ｒ", "71.0"},
    {"support-delta", "supportBallDelta", "時短増減", "玉／回転", "0"},
    {"play-hours", "playHours", "打つ時間", "時間", "12"},
    {"saved-balls", "savedBalls", "貯玉", "玉使用", "2500"},
    {"carry-over", "carryOver", "持ち越し", "０:無 １:有", "1"},
    {"days", "dayCount", "日数", "日", "1000"},
}};

// conditionCount, decimalConditionCount and the names of the conditions
// (Condition, indexOf) are in parameters.hpp.

// One of the six figures, in display order.
struct FigureField {
    std::string_view key;    // JSON key of the results: "longestChain"
    std::string_view label;  // the form's label: "最大連チャン"
    std::string_view unit;   // the form's unit label: "回"
};

inline constexpr std::size_t figureCount = 6;

inline constexpr std::array<FigureField, figureCount> figureFields = {{
    {"longestChain", "最大連チャン", "回"},
    {"averagePayout", "平均出玉", "玉"},
    {"bestWin", "最高勝ち額", "円"},
    {"averageInvestment", "平均投資", "円"},
    {"maxInvestment", "最大投資", "円"},
    {"averageNetGain", "平均収支", "円"},
}};

// The six figures in display order.
std::array<std::int32_t, figureCount> figuresInOrder(const RunResults& results);

// The value of decimal condition `field` (0-5) of `parameters`.
double decimalValue(const RunParameters& parameters, std::size_t field);

// `parameters` with decimal condition `field` (0-5) set to `value`.
RunParameters withDecimalValue(RunParameters parameters, std::size_t field, double value);

// The index of the condition whose option name is `option`, or none.
std::optional<std::size_t> conditionByOption(std::string_view option);

}  // namespace pachisim
