// The one substitution of arguments into a message: every catalogue text
// and every English message of an error goes through it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::analysis {

// `pattern` with "{k}" replaced by the k-th argument, written as fmt
// writes its patterns ("{{" is a "{" and "}}" a "}"), read without fmt's
// run-time formatter, which the page's module leaves out. A placeholder
// past the arguments given stays as it is written, so that a message made
// before all of its arguments are known shows where they go, and any other
// brace stands for itself; a pattern given no arguments is not read at all.
// Patterns are the program's own texts; arguments are never read.
std::string substituted(std::string_view pattern, std::span<const std::string_view> arguments);
std::string substituted(std::string_view pattern, const std::vector<std::string>& arguments);

}  // namespace pachisim::analysis
