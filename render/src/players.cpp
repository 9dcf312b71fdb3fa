// Pieces shared by the outputs of risk, compare and measured.

#include "players.hpp"

#include "pachisim/fields.hpp"

namespace pachisim::render::detail {

// A negative skippedField means that nothing is skipped. English then takes the ready sentence;
// with a field skipped, English goes through the loop below like Japanese, because the fixed
// pattern cannot leave one out.
std::string conditionsLine(const RunParameters& p, int skippedField, Language language) {
    std::string line;
    if (language == Language::English && skippedField < 0) {  // as the days plot says them
        return message(language, "plot.conditions",
                       {formatNumber(p.exchangeRate), formatNumber(p.spinRate), formatNumber(p.ballsPerRound),
                        formatNumber(p.supportBallDelta), formatNumber(p.playHours), formatNumber(p.savedBalls),
                        std::to_string(p.carryOver)});
    }
    // The day count stays out whatever is skipped. Positions below decimalConditionCount are read
    // through decimalValue; what remains prints carryOver as a whole number.
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (static_cast<int>(i) == skippedField || i == indexOf(Condition::DayCount)) continue;
        const std::string value = i < decimalConditionCount ? formatNumber(decimalValue(p, i)) : std::to_string(p.carryOver);
        // The carry-over has no unit, so the separating space goes too.
        const std::string unit = i == indexOf(Condition::CarryOver) ? "" : " " + std::string(conditionFields[i].unit);
        const std::string name = language == Language::English
                                     ? std::string(message(language, "glossary." + std::string(conditionFields[i].option)))
                                     : std::string(conditionFields[i].label);
        line += (line.empty() ? "" : " · ") + name + " " + value + unit;
    }
    return line;
}

}  // namespace pachisim::render::detail
