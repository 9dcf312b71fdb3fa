// Arguments into messages.

#include "pachisim/analysis/placeholders.hpp"

#include <cstddef>

namespace pachisim::analysis {

// Written out rather than through fmt::vformat: fmt's run-time formatter
// brings its writers for every type (floating point, 128-bit integers,
// long double through snprintf) into the page's engine module, some 30 KB
// gzipped of its first download, for texts that only take texts.
std::string substituted(std::string_view pattern, std::span<const std::string_view> arguments) {
    if (arguments.empty()) return std::string(pattern);
    std::string out;
    out.reserve(pattern.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;  // "{{" or "}}"
            ++i;
            continue;
        }
        if (c == '{') {
            const std::size_t close = pattern.find('}', i);
            std::size_t index = 0;
            bool digits = close != std::string_view::npos && close > i + 1 && close - i <= 3;
            for (std::size_t k = i + 1; digits && k < close; ++k) {
                digits = pattern[k] >= '0' && pattern[k] <= '9';
                index = index * 10 + static_cast<std::size_t>(pattern[k] - '0');
            }
            if (digits && index < arguments.size()) {
                out += arguments[index];
                i = close;
                continue;
            }
        }
        out += c;  // a placeholder past the arguments stays as it is written
    }
    return out;
}

std::string substituted(std::string_view pattern, const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return substituted(pattern, std::span<const std::string_view>(views));
}

}  // namespace pachisim::analysis
