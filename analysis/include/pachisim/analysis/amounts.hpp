// Yen amounts as a person types them where a yen amount is asked (a
// bankroll, the yen counted): digits, "100000", or digits grouped by
// thousands, "100,000", either optionally followed by 円. Nothing else is
// an amount: no sign, no decimals, no spaces.
#pragma once

#include <string_view>

namespace pachisim::analysis {

enum class AmountStatus { Ok, Malformed, TooLarge };

struct AmountReading {
    AmountStatus status = AmountStatus::Malformed;
    double value = 0;  // exact, when Ok
};

// Reads `text` as one yen amount of at most `limit` yen (limit below 2^53).
AmountReading readYenAmount(std::string_view text, double limit);

// Whether `text` is a grouped amount, [0-9]{1,3}(,[0-9]{3})+ with an
// optional 円: such a text is one amount, never a list.
bool isGroupedAmount(std::string_view text);

}  // namespace pachisim::analysis
