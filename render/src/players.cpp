// Pieces shared by the outputs of risk, compare and measured.

#include "players.hpp"

#include "pachisim/fields.hpp"

namespace pachisim::render::detail {

std::string conditionsLine(const RunParameters& p, int skippedField) {
    std::string line;
    for (std::size_t i = 0; i < conditionCount; ++i) {
        if (static_cast<int>(i) == skippedField || i == indexOf(Condition::DayCount)) continue;
        const std::string value = i < decimalConditionCount ? formatNumber(decimalValue(p, i)) : std::to_string(p.carryOver);
        const std::string unit = i == indexOf(Condition::CarryOver) ? "" : " " + std::string(conditionFields[i].unit);
        line += (line.empty() ? "" : " · ") + std::string(conditionFields[i].label) + " " + value + unit;
    }
    return line;
}

}  // namespace pachisim::render::detail
