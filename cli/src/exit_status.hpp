// The man page's section of exit statuses, in roff as help2man includes it,
// made from the one table of exit codes (exit_codes.hpp).
#pragma once

#include <string>

#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// "[EXIT STATUS]" (or its Japanese heading) and a tagged paragraph for every
// code of the table, then the shell's code of an interrupted run. English is
// filled by roff; Japanese, which roff cannot break, is broken here into
// lines of at most 66 columns (the page indents these by 14) where the
// catalogue has not broken them.
std::string exitStatusSection(render::Language language);

}  // namespace pachisim::cli
