// Arguments into messages.

#include "pachisim/analysis/placeholders.hpp"

namespace pachisim::analysis {

// With no arguments the pattern comes back as it stands, doubled braces included. Otherwise one
// pass copies it, and inserted arguments are not scanned again, so braces inside an argument stay
// plain text.
std::string substituted(std::string_view pattern, std::span<const std::string_view> arguments) {
    if (arguments.empty()) return std::string(pattern);
    std::string out;
    out.reserve(pattern.size() + 16 * arguments.size());
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;  // "{{" or "}}"
            ++i;
            continue;
        }
        if (c == '{') {
            std::size_t index = 0, end = i + 1;
            // At most three digits are read, so the index stays below 1000. "{1234}" finds no
            // closing brace after "123" and is copied as written.
            while (end < pattern.size() && pattern[end] >= '0' && pattern[end] <= '9' && end < i + 4)
                index = index * 10 + static_cast<std::size_t>(pattern[end++] - '0');
            if (end > i + 1 && end < pattern.size() && pattern[end] == '}') {
                if (index < arguments.size()) {
                    out += arguments[index];
                } else {
                    out.append(pattern, i, end - i + 1);  // not given: as written
                }
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string substituted(std::string_view pattern, const std::vector<std::string>& arguments) {
    // The views point into `arguments`, which outlives this call, so no text is copied here.
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return substituted(pattern, std::span<const std::string_view>(views));
}

}  // namespace pachisim::analysis
