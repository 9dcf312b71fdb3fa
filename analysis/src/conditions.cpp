// Validation as an analysis result.

#include "pachisim/analysis/conditions.hpp"

#include <string>

namespace pachisim::analysis {

std::optional<Error> brokenRule(const RunParameters& parameters) {
    const auto rule = firstFailingRule(parameters);
    if (!rule) return std::nullopt;
    return Error{ErrorKind::BrokenRule, std::string(ruleMessage(*rule)), *rule, {}, {}};
}

Outcome<double> exchangeRateOfBalls(std::string_view text) {
    const std::string given(text);
    constexpr std::string_view ball = "玉";  // "28玉", as a player writes it
    if (text.size() > ball.size() && text.substr(text.size() - ball.size()) == ball) text.remove_suffix(ball.size());
    const std::size_t point = text.find('.');
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.") == std::string_view::npos &&
                       text.find_first_of("0123456789") != std::string_view::npos &&
                       (point == std::string_view::npos || text.find('.', point + 1) == std::string_view::npos);
    if (!plain) {
        return usageError("error.ballsPer100Yen.shape", "--balls-per-100-yen: '{0}' is not a number of balls such as 28 or 27.5", {given});
    }
    const double balls = parseDecimalText(text);
    if (!(balls >= leastBallsPer100Yen)) {
        return usageError("error.ballsPer100Yen.range", "--balls-per-100-yen: {0} is less than 25 (25 balls for 100 yen is 4 yen a ball, the highest exchange rate)", {given});
    }
    return 100.0 / balls;
}

Outcome<RunParameters> checkedParameters(const ParameterTexts& texts) {
    const RunParameters parameters = parseRunParameters(texts);
    if (auto error = brokenRule(parameters)) return *std::move(error);
    return parameters;
}

}  // namespace pachisim::analysis
