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

}  // namespace pachisim::analysis
