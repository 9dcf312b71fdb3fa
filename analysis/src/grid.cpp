// Sweep grids in exact decimal arithmetic.

#include "pachisim/analysis/grid.hpp"

#include <algorithm>

#include "pachisim/fields.hpp"

namespace pachisim::analysis {
namespace {

// A decimal number as given: sign, integer digits and fraction digits.
struct DecimalText {
    // Kept apart from the digits, which are scaled without a sign; parseVary applies it at the
    // end.
    bool negative = false;
    std::string integerDigits;
    std::string fractionDigits;
};

// Reads [+-]digits[.digits] or [+-].digits; nothing else.
bool readDecimal(std::string_view text, DecimalText& d) {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') d.integerDigits += text[i++];
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') d.fractionDigits += text[i++];
    }
    // At least one digit is needed, so ".5" passes but "." and a bare sign do not. Reading stops
    // at the first other character, so "1e3" is refused.
    return i == text.size() && !(d.integerDigits.empty() && d.fractionDigits.empty());
}

// The digits of the number as a whole count of 10^-scale (scale >= its
// fraction digits), without leading zeros.
std::string scaledDigits(const DecimalText& d, std::size_t scale) {
    // A scale below the number's own fraction digits would wrap the unsigned subtraction. With
    // scale 2, "12.5" becomes "1250".
    std::string digits = d.integerDigits + d.fractionDigits + std::string(scale - d.fractionDigits.size(), '0');
    // For a zero nothing but '0' is found and the search gives npos; the minimum then erases the
    // whole text, and `scaled` reads the empty digits as 0.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    return digits;
}

// The number as a whole count of 10^-scale (scale >= its fraction digits),
// or -1 when it needs more than kMaxGridDigits digits.
std::int64_t scaled(const DecimalText& d, std::size_t scale) {
    const std::string digits = scaledDigits(d, scale);
    // The length is checked before the digits are summed, so a long text cannot overflow the
    // value. Leading zeros are already gone and do not count.
    if (digits.size() > static_cast<std::size_t>(kMaxGridDigits)) return -1;
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The decimal text of count * 10^-scale: "-12.25", "0.5", "3".
std::string decimalText(std::int64_t count, std::size_t scale) {
    const bool negative = count < 0;
    std::string digits = std::to_string(negative ? -count : count);
    // Pads until one integer digit is left before the fraction: count 5 at scale 2 becomes "005",
    // which splits into "0" and "05" for "0.05".
    if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    std::string text = digits.substr(0, digits.size() - scale);
    std::string fraction = digits.substr(digits.size() - scale);
    // When the fraction is all zeros the search gives npos, and npos + 1 wraps to 0, so the whole
    // fraction goes: count 300 at scale 2 gives "3".
    fraction.erase(fraction.find_last_not_of('0') + 1);
    if (!fraction.empty()) text += "." + fraction;
    return (negative ? "-" : "") + text;
}

}  // namespace

Outcome<Vary> parseVary(std::string_view text) {
    const auto shape = [&] {
        return usageError("error.vary.shape", "--vary expects NAME=FROM:TO:STEP, for example spin-rate=16:22:0.5; got '{0}'",
                          {std::string(text)});
    };
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return shape();

    Vary vary;
    vary.name = std::string(text.substr(0, equals));
    // The six decimal parameters come first in field order.
    const auto field = conditionByOption(vary.name);
    if (!field || *field >= decimalConditionCount) {
        std::string names;
        for (std::size_t i = 0; i < decimalConditionCount; ++i)
            names += (i ? ", " : "") + std::string(conditionFields[i].option);
        return usageError("error.vary.unknownName", "--vary: unknown parameter '{0}'; it must be one of {1}",
                          {vary.name, names});
    }
    vary.field = static_cast<int>(*field);

    const std::string_view range = text.substr(equals + 1);
    const std::size_t colon1 = range.find(':');
    // A missing first colon is passed on as npos; otherwise npos + 1 would wrap to 0 and search
    // from the start. The next test then refuses both too few and too many colons.
    const std::size_t colon2 = colon1 == std::string_view::npos ? colon1 : range.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos || range.find(':', colon2 + 1) != std::string_view::npos)
        return shape();
    vary.from = std::string(range.substr(0, colon1));
    vary.to = std::string(range.substr(colon1 + 1, colon2 - colon1 - 1));
    vary.step = std::string(range.substr(colon2 + 1));

    DecimalText from, to, step;
    // The order FROM, TO, STEP is the order of `counts` below. The texts are pointed to as given,
    // so that messages can quote them.
    const std::pair<const std::string*, DecimalText*> parts[] = {
        {&vary.from, &from}, {&vary.to, &to}, {&vary.step, &step}};
    for (const auto& [partText, decimal] : parts) {
        if (!readDecimal(*partText, *decimal))
            return usageError("error.vary.notDecimal", "--vary: '{0}' is not a plain decimal number such as 18 or -2.5",
                              {*partText});
    }
    // One scale for all three makes the grid whole-number arithmetic: 16:22:0.25 has scale 2 and
    // the counts 1600, 2200 and 25.
    const std::size_t scale =
        std::max({from.fractionDigits.size(), to.fractionDigits.size(), step.fractionDigits.size()});
    vary.decimals = static_cast<int>(scale);
    // A number with too many digits of its own is named first; one that
    // fits with its own decimals but not with those of another is blamed
    // on the one with the most decimals.
    for (const auto& [partText, decimal] : parts)
        if (scaled(*decimal, decimal->fractionDigits.size()) < 0)
            return usageError("error.vary.tooManyDigits",
                              "--vary: '{0}' has too many digits (at most {1} with the decimals of FROM, TO and STEP)",
                              {*partText, std::to_string(kMaxGridDigits)});
    // Each number fits with its own decimals by now, so a failure below comes from the zeros added
    // to reach the largest scale.
    const auto widest = std::max_element(std::begin(parts), std::end(parts), [](const auto& x, const auto& y) {
        return x.second->fractionDigits.size() < y.second->fractionDigits.size();
    });
    std::int64_t counts[3];
    for (int k = 0; k < 3; ++k) {
        counts[k] = scaled(*parts[k].second, scale);
        // Tested before the sign is applied, while a negative count can only mean too many digits.
        if (counts[k] < 0)
            return usageError("error.vary.tooManyDecimals",
                              "--vary: '{0}' has too many decimals: with its {1} decimals, {2} takes {3} digits "
                              "(at most {4} with the decimals of FROM, TO and STEP)",
                              {*widest->first, std::to_string(scale), *parts[k].first,
                               std::to_string(scaledDigits(*parts[k].second, scale).size()),
                               std::to_string(kMaxGridDigits)});
        if (parts[k].second->negative) counts[k] = -counts[k];
    }
    const auto [fromCount, toCount, stepCount] = counts;
    if (stepCount <= 0)
        return usageError("error.vary.step", "--vary: STEP must be greater than 0; got '{0}'", {vary.step});
    if (toCount < fromCount)
        return usageError("error.vary.order", "--vary: TO ({0}) must not be less than FROM ({1})", {vary.to, vary.from});
    // The division rounds down, so TO is on the grid only if a step lands on it: 16:22:4 gives one
    // step and the values 16 and 20.
    const std::int64_t steps = (toCount - fromCount) / stepCount;
    // There is one more value than there are steps, so a step count equal to the limit is already
    // too many.
    if (static_cast<std::uint64_t>(steps) >= kMaxGridValues)
        return usageError("error.vary.tooManyValues", "--vary: {0} grid values; a sweep takes at most {1}",
                          {std::to_string(steps + 1), std::to_string(kMaxGridValues)});

    for (std::int64_t i = 0; i <= steps; ++i) {
        GridValue g;
        // Each value is counted from FROM instead of being added to the one before, so no rounding
        // builds up. Its double is read from the decimal text, so it is the same as for that text
        // typed as a condition: -0.5:0.5:0.5 gives "-0.5", "0" and "0.5".
        g.text = decimalText(fromCount + i * stepCount, scale);
        g.value = parseDecimalText(g.text);
        vary.grid.push_back(std::move(g));
    }
    return vary;
}

}  // namespace pachisim::analysis
