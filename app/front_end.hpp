// The parts of the Windows front end that need no window: where the main
// window goes on the screen, how a figure is written, and how the UTF-16
// texts of the form become the engine's byte texts and back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pachisim/parameters.hpp"
#include "pachisim/run.hpp"

namespace pachisim::app {

// Client area of the main window, in pixels.
inline constexpr int kClientWidth = 480;
inline constexpr int kClientHeight = 400;

// Buffer size, NUL included, for reading one input field: at most 254
// UTF-16 units of a field's text are read.
inline constexpr int kFieldTextLimit = 255;

// The system metrics that place the main window.
struct FrameMetrics {
    int cxEdge = 0;
    int cxBorder = 0;
    int cxDlgFrame = 0;
    int cyEdge = 0;
    int cyBorder = 0;
    int cyDlgFrame = 0;
    int cyCaption = 0;
    int cxScreen = 0;
    int cyScreen = 0;
};

// Outer rectangle of the main window in screen coordinates.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// The client area plus each frame metric once, centred on the primary
// display by integer halves; never clamped to the screen.
WindowPlacement placeMainWindow(const FrameMetrics& metrics);

// A figure as signed decimal digits: "-37", "0", "2147483647".
std::u16string formatFigure(std::int32_t value);

// The initial text of input field `field` (0-7): the catalogue's default text.
std::u16string initialFieldText(std::size_t field);

// The text of label `label` (0-27): each condition's name then its unit,
// in field order, then each figure's name then its unit.
std::u16string labelText(std::size_t label);

// A field text as the engine reads it: ASCII units stay as they are, every
// other unit becomes its UTF-8 bytes (all 0x80 or above, so none of them
// continues a number). A lone surrogate becomes the bytes of U+FFFD.
std::string engineTextFromField(std::u16string_view field);

// The eight input-field texts, in field order, as engine texts.
ParameterTexts parameterTextsFromFields(const std::array<std::u16string, 8>& fields);

// UTF-8 (as the engine's messages are) to UTF-16 for the window texts.
// Malformed bytes become U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace pachisim::app
