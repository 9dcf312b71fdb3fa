// The texts of write errors (their exit code, kExitWriteFailed, is in exit_codes.hpp).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "exit_codes.hpp"
#include "pachisim/render/messages.hpp"

namespace pachisim::cli {

// A write that failed after the work was done; reported with exit code 3.
struct WriteError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text of `error` (an errno value): the catalogue's for the errors a
// write commonly meets, the system's for others.
std::string errorText(int error, render::Language language = render::Language::English);

// "cannot write WHAT: REASON", REASON the text of `error`.
std::string cannotWrite(std::string_view what, int error, render::Language language = render::Language::English);

}  // namespace pachisim::cli
