// Arguments into messages, through fmt.

#include "pachisim/analysis/placeholders.hpp"

#define FMT_HEADER_ONLY
#include <fmt/args.h>
#include <fmt/format.h>

#include <iterator>

namespace pachisim::analysis {
namespace {

// The placeholders that stand for themselves when their arguments are not given.
constexpr std::string_view kUnfilled[] = {"{0}", "{1}", "{2}", "{3}", "{4}", "{5}", "{6}", "{7}", "{8}", "{9}"};

}  // namespace

std::string substituted(std::string_view pattern, std::span<const std::string_view> arguments) {
    if (arguments.empty()) return std::string(pattern);
    fmt::dynamic_format_arg_store<fmt::format_context> store;
    store.reserve(std::size(kUnfilled), 0);
    for (const std::string_view a : arguments) store.push_back(fmt::string_view(a.data(), a.size()));
    for (std::size_t k = arguments.size(); k < std::size(kUnfilled); ++k)
        store.push_back(fmt::string_view(kUnfilled[k].data(), kUnfilled[k].size()));
    return fmt::vformat(fmt::string_view(pattern.data(), pattern.size()), store);
}

std::string substituted(std::string_view pattern, const std::vector<std::string>& arguments) {
    const std::vector<std::string_view> views(arguments.begin(), arguments.end());
    return substituted(pattern, std::span<const std::string_view>(views));
}

}  // namespace pachisim::analysis
