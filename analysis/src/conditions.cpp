// Validation as an analysis result.

#include "pachisim/analysis/conditions.hpp"

#include <string>

namespace pachisim::analysis {

// Runs the field rules over a set of parameters and turns the first failure into a BrokenRule
// error with its message and number; checkedParameters parses the texts first and returns
// parameters only if no rule fails.
std::optional<Error> brokenRule(const RunParameters& parameters) {
    const auto rule = firstFailingRule(parameters);
    if (!rule) return std::nullopt;
    return Error{ErrorKind::BrokenRule, std::string(ruleMessage(*rule)), *rule, {}, {}};
}

Outcome<RunParameters> checkedParameters(const ParameterTexts& texts) {
    const RunParameters parameters = parseRunParameters(texts);
    if (auto error = brokenRule(parameters)) return *std::move(error);
    return parameters;
}

}  // namespace pachisim::analysis
