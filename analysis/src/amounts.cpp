// Yen amounts: digits, grouped digits, an optional 円.

#include "pachisim/analysis/amounts.hpp"

namespace pachisim::analysis {
namespace {

// Reads yen amounts written as plain digits or with a comma before every three digits, with one
// optional 円 at the end. readYenAmount drops the suffix, asks isGroupedAmount whether commas are
// allowed at all, and then builds the number digit by digit up to the caller's limit. Text that
// fits neither form gives a default AmountReading.
constexpr std::string_view kYen = "\xe5\x86\x86";  // 円 in UTF-8

std::string_view withoutYen(std::string_view text) {
    if (text.size() >= kYen.size() && text.substr(text.size() - kYen.size()) == kYen)
        return text.substr(0, text.size() - kYen.size());
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool isGroupedAmount(std::string_view text) {
    const std::string_view digits = withoutYen(text);
    const std::size_t comma = digits.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma > 3) return false;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // In "1,234,567" the first comma is at 1, so positions 1 and 5 must hold commas and the
        // others digits.
        const bool separator = i >= comma && (i - comma) % 4 == 0;
        if (separator ? digits[i] != ',' : !isDigit(digits[i])) return false;
    }
    return (digits.size() - comma) % 4 == 0;
}

AmountReading readYenAmount(std::string_view text, double limit) {
    const std::string_view digits = withoutYen(text);
    const bool grouped = isGroupedAmount(text);
    if (digits.empty()) return {};
    for (char c : digits)
        if (!isDigit(c) && !(grouped && c == ',')) return {};
    double value = 0;
    for (char c : digits) {
        if (c == ',') continue;
        value = value * 10 + (c - '0');  // exact while at most the limit
        if (value > limit) return {AmountStatus::TooLarge, 0};
    }
    return {AmountStatus::Ok, value};
}

}  // namespace pachisim::analysis
