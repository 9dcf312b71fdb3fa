// The controls of the form: classes, styles, texts and places.

#include "form.hpp"

#include <cstddef>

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
    const wchar_t* text;
    int x;
    int y;
    int width;
};

// Input fields 1001 to 1008, then result fields 1009 to 1014.
constexpr ControlPlace kFields[14] = {
    {L"3.0", 105, 20, 50},  {L"20.0", 320, 20, 50}, {L"71.0", 105, 65, 50}, {L"0", 320, 65, 50},
    {L"12", 105, 110, 50},  {L"2500", 320, 110, 50}, {L"1", 105, 155, 50},   {L"1000", 315, 155, 60},
    {L"", 135, 260, 70},    {L"", 350, 260, 70},     {L"", 135, 305, 70},    {L"", 350, 305, 70},
    {L"", 135, 350, 70},    {L"", 350, 350, 70},
};

// Labels 1020 to 1047: each field's name, then its unit.
constexpr ControlPlace kLabels[28] = {
    {L"換金率", 50, 21, 100},        {L"円", 160, 21, 100},
    {L"回転率", 265, 21, 100},       {L"回／千円", 375, 21, 100},
    {L"大当出玉", 35, 65, 100},      {L"玉／１Ｒ", 160, 65, 100},
    {L"時短増減", 250, 65, 100},     {L"玉／回転", 375, 65, 100},
    {L"打つ時間", 35, 111, 100},     {L"時間", 160, 111, 100},
    {L"貯玉", 280, 111, 100},        {L"玉使用", 375, 111, 100},
    {L"持ち越し", 35, 156, 100},     {L"０:無 １:有", 160, 156, 100},
    {L"日数", 278, 156, 180},        {L"日", 380, 156, 100},
    {L"最大連チャン", 35, 261, 180}, {L"回", 210, 261, 100},
    {L"平均出玉", 280, 261, 100},    {L"玉", 425, 261, 100},
    {L"最高勝ち額", 50, 306, 100},   {L"円", 210, 306, 100},
    {L"平均投資", 280, 306, 100},    {L"円", 425, 306, 100},
    {L"最大投資", 65, 351, 100},     {L"円", 210, 351, 100},
    {L"平均収支", 280, 351, 100},    {L"円", 425, 351, 100},
};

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
        const HWND handle = createControl(parent, instance, L"EDIT", kFieldStyle,
                                          kExchangeRateFieldId + static_cast<int>(i), field.text,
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
                                           kFirstLabelId + static_cast<int>(i), label.text, label.x,
                                           label.y, label.width, kRowHeight);
    }
}

}  // namespace pachisim::app
