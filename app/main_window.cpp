// Program entry and the main window: the single-instance guard, the window
// class, the centred window, the message loop and the window procedure.

#include <windows.h>
#include <mmsystem.h>

#include <cstdint>

#include "form.hpp"
#include "front_end.hpp"
#include "pachisim/random_source.hpp"
#include "resource_ids.hpp"
#include "start_command.hpp"

namespace pachisim::app {
namespace {

constexpr COLORREF kBackgroundColour = RGB(0xCD, 0x32, 0xFF);  // violet, 0x00FF32CD
constexpr COLORREF kLabelTextColour = RGB(0xFF, 0xFF, 0xFF);
static_assert(kBackgroundColour == 0x00FF32CD);

constexpr wchar_t kClassName[] = L"SIMULATOR";
constexpr wchar_t kMutexName[] = L"SIMULATOR";
constexpr wchar_t kTitle[] = L"  ミラクシオ";
// A caption with close and minimise boxes; no sizing border, no maximise box.
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
static_assert(kMainWindowStyle == 0x00CA0000);

// Everything that lives from one message to the next.
struct ProcessValues {
    HINSTANCE instance = nullptr;
    HANDLE mutex = nullptr;
    FormControls form;
    RandomSource source;
};
ProcessValues process;

// Fills the client rectangle with violet, outlined by the default black pen.
void paintBackground(HDC dc) {
    const HBRUSH brush = CreateSolidBrush(kBackgroundColour);
    const HGDIOBJ previous = SelectObject(dc, brush);
    Rectangle(dc, 0, 0, kClientWidth, kClientHeight);
    SelectObject(dc, previous);
    DeleteObject(brush);
}

// WM_CREATE: builds the form while the window is being created.
LRESULT onCreate(HWND window) {
    buildForm(window, process.instance, process.form);
    return 0;
}

// WM_DESTROY: ends the message loop with exit code 0.
LRESULT onDestroy() {
    PostQuitMessage(0);
    return 0;
}

// WM_PAINT: paints the violet background beneath the controls.
LRESULT onPaint(HWND window) {
    PAINTSTRUCT ps;
    const HDC dc = BeginPaint(window, &ps);
    paintBackground(dc);
    EndPaint(window, &ps);
    return 0;
}

// WM_CLOSE: destroys the window without asking.
LRESULT onClose(HWND window) {
    DestroyWindow(window);
    return 0;
}

// WM_COMMAND: the start button runs the start command; all else is ignored.
LRESULT onCommand(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == kStartButtonId) return StartCommand(window, process.form, process.source);
    return 0;
}

// WM_CTLCOLORSTATIC: white label text on violet cells, nothing else erased.
LRESULT onCtlColorStatic(WPARAM wParam) {
    const auto dc = reinterpret_cast<HDC>(wParam);
    SetTextColor(dc, kLabelTextColour);
    SetBkColor(dc, kBackgroundColour);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every message reseeds the source, so a run draws from the seeding of its command.
    process.source.seed(static_cast<std::uint32_t>(timeGetTime()));
    switch (message) {
    case WM_CREATE: return onCreate(window);
    case WM_DESTROY: return onDestroy();
    case WM_PAINT: return onPaint(window);
    case WM_CLOSE: return onClose(window);
    case WM_COMMAND: return onCommand(window, wParam);
    case WM_CTLCOLORSTATIC: return onCtlColorStatic(wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

HANDLE loadSystemImage(int id, UINT type) {
    return LoadImageW(nullptr, MAKEINTRESOURCEW(id), type, 0, 0, LR_SHARED | LR_DEFAULTSIZE);
}

ATOM registerMainWindowClass() {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = mainWindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = process.instance;
    wc.hIcon = static_cast<HICON>(loadSystemImage(32512, IMAGE_ICON));       // IDI_APPLICATION
    wc.hCursor = static_cast<HCURSOR>(loadSystemImage(32512, IMAGE_CURSOR));  // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    wc.hIconSm = static_cast<HICON>(loadSystemImage(32512, IMAGE_ICON));
    return RegisterClassExW(&wc);
}

HWND createMainWindow() {
    FrameMetrics metrics;
    metrics.cxEdge = GetSystemMetrics(SM_CXEDGE);
    metrics.cxBorder = GetSystemMetrics(SM_CXBORDER);
    metrics.cxDlgFrame = GetSystemMetrics(SM_CXDLGFRAME);
    metrics.cyEdge = GetSystemMetrics(SM_CYEDGE);
    metrics.cyBorder = GetSystemMetrics(SM_CYBORDER);
    metrics.cyDlgFrame = GetSystemMetrics(SM_CYDLGFRAME);
    metrics.cyCaption = GetSystemMetrics(SM_CYCAPTION);
    metrics.cxScreen = GetSystemMetrics(SM_CXSCREEN);
    metrics.cyScreen = GetSystemMetrics(SM_CYSCREEN);
    const WindowPlacement place = placeMainWindow(metrics);
    return CreateWindowExW(0, kClassName, kTitle, kMainWindowStyle, place.x, place.y, place.width,
                           place.height, nullptr, nullptr, process.instance, nullptr);
}

}  // namespace
}  // namespace pachisim::app

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    using namespace pachisim::app;
    process.instance = instance;
    process.mutex = CreateMutexW(nullptr, TRUE, kMutexName);
    if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    if (registerMainWindowClass() == 0) return 0;
    const HWND window = createMainWindow();
    if (window == nullptr) return 0;
    ShowWindow(window, showCommand);
    UpdateWindow(window);

    // Blocks until a message arrives; ends with WM_QUIT, whose code is 0.
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CloseHandle(process.mutex);
    return static_cast<int>(msg.wParam);
}
