// The controls of the form: classes, styles, texts and places.

#include "form.hpp"

#include <cstddef>
#include <string>

#include "front_end.hpp"

#include "resource_ids.hpp"

namespace pachisim::app {
namespace {

// No control has a tab stop or clips its siblings, and none gets a font.
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
constexpr DWORD kFieldStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_RIGHT;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;
static_assert(kButtonStyle == 0x50000000 && kFieldStyle == 0x50800002 && kLabelStyle == 0x50000000);

constexpr int kRowHeight = 22;
static_assert(kLongestChainFieldId == kExchangeRateFieldId + 8 && kAverageNetGainFieldId == kExchangeRateFieldId + 13);

struct ControlPlace {
    int x;
    int y;
    int width;
};

// Input fields 1001 to 1008, then result fields 1009 to 1014. The input
// fields start with the catalogue's default texts; result fields are empty.
constexpr ControlPlace kFields[14] = {
    {105, 20, 50},  {320, 20, 50},  {105, 65, 50},  {320, 65, 50},  {105, 110, 50},
    {320, 110, 50}, {105, 155, 50}, {315, 155, 60}, {135, 260, 70}, {350, 260, 70},
    {135, 305, 70}, {350, 305, 70}, {135, 350, 70}, {350, 350, 70},
};

// Labels 1020 to 1047: each field's name, then its unit (texts from the catalogue).
constexpr ControlPlace kLabels[28] = {
    {50, 21, 100},  {160, 21, 100},  {265, 21, 100},  {375, 21, 100},  {35, 65, 100},   {160, 65, 100},
    {250, 65, 100}, {375, 65, 100},  {35, 111, 100},  {160, 111, 100}, {280, 111, 100}, {375, 111, 100},
    {35, 156, 100}, {160, 156, 100}, {278, 156, 180}, {380, 156, 100}, {35, 261, 180},  {210, 261, 100},
    {280, 261, 100}, {425, 261, 100}, {50, 306, 100}, {210, 306, 100}, {280, 306, 100}, {425, 306, 100},
    {65, 351, 100}, {210, 351, 100}, {280, 351, 100}, {425, 351, 100},
};

std::wstring wide(const std::u16string& text) { return {text.begin(), text.end()}; }

HWND createControl(HWND parent, HINSTANCE instance, const wchar_t* className, DWORD style, int id,
                   const wchar_t* text, int x, int y, int width, int height) {
    // The identifier travels in the menu argument, as for every child window.
    auto* menu = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
    return CreateWindowExW(0, className, text, style, x, y, width, height, parent, menu, instance, nullptr);
}

}  // namespace

void buildForm(HWND parent, HINSTANCE instance, FormControls& controls) {
    controls.startButton = createControl(parent, instance, L"BUTTON", kButtonStyle, kStartButtonId,
                                         L"シミュレーション開始！", 40, 195, 400, 40);
    for (std::size_t i = 0; i < 14; ++i) {
        const ControlPlace& field = kFields[i];
        const std::wstring text = i < 8 ? wide(initialFieldText(i)) : std::wstring();
        const HWND handle = createControl(parent, instance, L"EDIT", kFieldStyle,
                                          kExchangeRateFieldId + static_cast<int>(i), text.c_str(),
                                          field.x, field.y, field.width, kRowHeight);
        if (i < 8) {
            controls.inputFields[i] = handle;
        } else {
            controls.resultFields[i - 8] = handle;
        }
    }
    for (std::size_t i = 0; i < 28; ++i) {
        const ControlPlace& label = kLabels[i];
        controls.labels[i] = createControl(parent, instance, L"STATIC", kLabelStyle,
                                           kFirstLabelId + static_cast<int>(i), wide(labelText(i)).c_str(), label.x,
                                           label.y, label.width, kRowHeight);
    }
}

}  // namespace pachisim::app
