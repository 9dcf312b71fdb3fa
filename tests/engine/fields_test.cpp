// The catalogue of conditions and figures: it agrees with the engine's
// parsing (defaults, field order) and its accessors touch one field each.
#include "pachisim/fields.hpp"

#include <gtest/gtest.h>

namespace pachisim {
namespace {

TEST(Fields, DefaultsAreTheFormsTextsInFieldOrder) {
    const RunParameters p = parseRunParameters(defaultParameterTexts());
    EXPECT_EQ(p, (RunParameters{.exchangeRate = 3.0, .spinRate = 20.0, .ballsPerRound = 71.0, .supportBallDelta = 0,
        .playHours = 12, .savedBalls = 2500, .carryOver = 1, .dayCount = 1000}));
    // An option's index is its field's place in the order, so spin-rate, the second field, gives
    // 1. Names must match in full: the prefix "spin" finds nothing.
    EXPECT_EQ(conditionByOption("spin-rate"), 1u);
    EXPECT_EQ(conditionByOption("days"), indexOf(Condition::DayCount));
    EXPECT_EQ(conditionByOption("spin"), std::nullopt);
}

TEST(Fields, DecimalValueSetsAndReadsOneField) {
    const RunParameters base = parseRunParameters(defaultParameterTexts());
    for (std::size_t field = 0; field < decimalConditionCount; ++field) {
        // 1.25 differs from all the defaults, so a write to the wrong field would show, and it is
        // exact in binary, so plain equality holds. carryOver and dayCount are compared by name
        // below, outside the decimal accessors.
        const RunParameters p = withDecimalValue(base, field, 1.25);
        EXPECT_EQ(decimalValue(p, field), 1.25);
        for (std::size_t other = 0; other < decimalConditionCount; ++other) {
            if (other != field) {
                EXPECT_EQ(decimalValue(p, other), decimalValue(base, other));
            }
        }
        EXPECT_EQ(p.carryOver, base.carryOver);
        EXPECT_EQ(p.dayCount, base.dayCount);
    }
}

TEST(Fields, FiguresInDisplayOrder) {
    // Six different values make a swapped pair visible.
    EXPECT_EQ(figuresInOrder(RunResults{1, 2, 3, 4, 5, 6}), (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(figureFields[0].label, "最大連チャン");
    EXPECT_EQ(figureFields[5].key, "averageNetGain");
}

}  // namespace
}  // namespace pachisim
