// The form inside the main window: eight input fields, the start button,
// six result fields and 28 labels, created once and kept for the window's life.
#pragma once

#include <windows.h>

#include <array>

namespace pachisim::app {

struct FormControls {
    HWND startButton = nullptr;
    std::array<HWND, 8> inputFields{};   // identifiers 1001 to 1008
    std::array<HWND, 6> resultFields{};  // identifiers 1009 to 1014
    std::array<HWND, 28> labels{};       // identifiers 1020 to 1047
};

// Creates the 43 controls in identifier order as children of `parent` and
// stores their handles in `controls`.
void buildForm(HWND parent, HINSTANCE instance, FormControls& controls);

}  // namespace pachisim::app
