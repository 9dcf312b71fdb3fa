// The conditions of an analysis, read from their texts by the engine's
// rules: the validated parameters, or the first broken rule as an error.
#pragma once

#include "pachisim/analysis/outcome.hpp"
#include "pachisim/parameters.hpp"

namespace pachisim::analysis {

// Parses and validates; a BrokenRule error with the rule's index and message otherwise.
Outcome<RunParameters> checkedParameters(const ParameterTexts& texts);

// The same error for already parsed parameters, or none when every rule passes.
std::optional<Error> brokenRule(const RunParameters& parameters);

// The exchange rate as players say it: N balls for 100 yen. N is a plain
// decimal ("28", "27.5"), optionally followed by 玉, and at least 25 (4 yen
// a ball, the highest rate); the rate is 100 / N yen a ball. A usage error
// (error.ballsPer100Yen.shape or .range, the text as its argument) otherwise.
inline constexpr double leastBallsPer100Yen = 25;
Outcome<double> exchangeRateOfBalls(std::string_view text);

}  // namespace pachisim::analysis
