// What the texts and plots of risk, compare and measured share: amounts,
// shares and counts in a player's words, in either language.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pachisim/render/format.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::render::detail {

// "12,345 yen" / "12,345 円", rounded to whole yen.
inline std::string yenAmount(Language language, double amount) {
    return message(language, "players.yen", {groupedNumber(amount, 0)});
}

// A spin rate for reading: two decimals.
inline std::string rate(double value) { return formatFixed(value, 2); }

// "12.3 %".
inline std::string shareText(double share) { return formatFixed(share * 100, 1) + " %"; }

// A share of `hits` in `count` runs, "12.3 %"; none or all of them as the
// count, "0 of 1000"; other rare tails as "below 0.1 % (3 of 10000)" and
// "above 99.9 % (9997 of 10000)", never a rounded "0.0 %" or "100.0 %".
inline std::string countedShare(Language language, std::int64_t hits, std::int64_t count) {
    const std::string counts[] = {std::to_string(hits), std::to_string(count)};
    if (hits == 0 || hits == count) return message(language, "players.count", {counts[0], counts[1]});  // exact
    if (hits * 1000 < count) return message(language, "players.below", {counts[0], counts[1]});
    if ((count - hits) * 1000 < count) return message(language, "players.above", {counts[0], counts[1]});
    return shareText(static_cast<double>(hits) / static_cast<double>(count));
}

// A probability, "76.0 %"; within 0.1 % of either end "below 0.1 %" or
// "above 99.9 %", never a rounded "0.0 %" or "100.0 %".
inline std::string probabilityText(Language language, double probability) {
    if (probability > 0.999) return std::string(message(language, "players.probabilityAbove"));
    if (probability < 0.001) return std::string(message(language, "players.probabilityBelow"));
    return shareText(probability);
}

// A share's 95 % interval, "4.1 to 8.0 %".
inline std::string shareRange(Language language, double low, double high) {
    return message(language, "compare.range", {formatFixed(low * 100, 1), formatFixed(high * 100, 1) + " %"});
}

// "1 run", "5 runs" / "5回".
inline std::string runCount(Language language, long long runs) { return countedMessage(language, "count.run", runs); }

// "1 day", "30 days" / "30日".
inline std::string dayCount(Language language, long long days) { return countedMessage(language, "count.day", days); }

// "seeds 1 to 1000 (repeat with --seed=1)", or "seed 7 (...)" for one run.
inline std::string seedRange(Language language, std::uint32_t first, std::uint32_t last) {
    const std::string a = std::to_string(first), b = std::to_string(last);
    return first == last ? message(language, "players.seed", {a}) : message(language, "players.seeds", {a, b});
}

// "  label          value" with the label padded to `width` columns.
inline std::string labelledRow(std::string_view label, const std::string& value, std::size_t width) {
    return "  " + padRight(label, width) + value + '\n';
}

}  // namespace pachisim::render::detail
