// The one substitution of arguments into a message: every catalogue text
// and every English message of an error goes through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::analysis {

// `pattern` with "{k}" replaced by the k-th argument, read by fmt's rules
// ("{{" is a "{" and "}}" a "}"). A placeholder past the arguments given
// (up to "{9}") stays as it is written, so that a message made before all
// of its arguments are known shows where they go; a pattern given no
// arguments is not read at all. Patterns are the program's own texts, never
// a user's.
std::string substituted(std::string_view pattern, std::span<const std::string_view> arguments);
std::string substituted(std::string_view pattern, const std::vector<std::string>& arguments);

}  // namespace pachisim::analysis
