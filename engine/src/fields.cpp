// Access to the conditions and figures by their place in field order.

#include "pachisim/fields.hpp"

namespace pachisim {

std::array<std::int32_t, figureCount> figuresInOrder(const RunResults& r) {
    return {r.longestChain, r.averagePayout, r.bestWin, r.averageInvestment, r.maxInvestment, r.averageNetGain};
}

double decimalValue(const RunParameters& p, std::size_t field) {
    // The order must match the pointer list in withDecimalValue, so that one index reads and
    // writes the same condition; index 3 is supportBallDelta in both. The field must be below
    // decimalConditionCount.
    const double fields[decimalConditionCount] = {p.exchangeRate,     p.spinRate,  p.ballsPerRound,
                                                  p.supportBallDelta, p.playHours, p.savedBalls};
    return fields[field];
}

// The parameters arrive by value, so the pointers below address this copy and the caller's
// conditions stay as they were.
RunParameters withDecimalValue(RunParameters p, std::size_t field, double value) {
    double* fields[decimalConditionCount] = {&p.exchangeRate,     &p.spinRate,  &p.ballsPerRound,
                                             &p.supportBallDelta, &p.playHours, &p.savedBalls};
    *fields[field] = value;
    return p;
}

std::optional<std::size_t> conditionByOption(std::string_view option) {
    // The comparison is exact, and the first match wins.
    for (std::size_t i = 0; i < conditionCount; ++i)
        if (conditionFields[i].option == option) return i;
    return std::nullopt;
}

}  // namespace pachisim
