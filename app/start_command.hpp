// The start command: read the eight input fields, validate, run, and write
// the six figures, or report the first bad value.
#pragma once

#include <windows.h>

#include <array>

#include "form.hpp"
#include "pachisim/parameters.hpp"
#include "pachisim/random_source.hpp"
#include "pachisim/run.hpp"

namespace pachisim::app {

// Runs one press of the start button with `source` as the window procedure
// has just seeded it; `owner` owns the message box. Returns 0.
LRESULT StartCommand(HWND owner, const FormControls& controls, RandomSource& source);

// The texts of the eight input fields, in identifier order.
ParameterTexts readParameterTexts(const std::array<HWND, 8>& inputFields);

// Writes the six figures into the result fields, in identifier order.
void showRunResults(const RunResults& results, const std::array<HWND, 6>& resultFields);

}  // namespace pachisim::app
