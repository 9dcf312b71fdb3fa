// Text wrapped to a width in terminal columns, line by line: a line that
// fits stays as it is; a longer one breaks at spaces and, in Japanese,
// between characters (never before a closing mark or after an opening
// one). A labelled line ("  --seed N      text", "  run      text") goes
// on under its text; another indented line a little further in than its
// indent. A word longer than the width stays whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pachisim::cli {

std::string wrapText(std::string_view text, std::size_t width);

// The width the help is wrapped to: the terminal's columns when standard
// output is a terminal; else COLUMNS when it is set (20 or more; the man
// page is made that way), else 80.
std::size_t helpWidth();

}  // namespace pachisim::cli
