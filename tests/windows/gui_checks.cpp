// Drives the real pachisim.exe with window messages and checks what it shows.
//
//   gui_checks --gtest_filter=TEST PROGRAM
//
// PROGRAM is the Windows path of pachisim.exe; the driver script runs one
// test at a time. Each test of Gui starts its own copy and closes it; those
// of Step are the steps that the driver strings together around a
// screenshot or a processor-time measurement:
//   Step.Launch     start a copy and leave it running; print where the window is
//   Step.LaunchRun  start a copy, press start once; print where the window is
//   Step.Close      close the running copy and check its exit code

#include <gtest/gtest.h>
#include <windows.h>
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pachisim/parameters.hpp"
#include "pachisim/random_source.hpp"
#include "pachisim/run.hpp"

namespace {

using pachisim::RunParameters;
using pachisim::RunResults;

// The Windows path of pachisim.exe, from the command line.
std::wstring program;

std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

std::string hex(unsigned long value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08lX", value);
    return buffer;
}

// ----------------------------------------------------------------------------
// Windows of the program under test

constexpr DWORD kPatienceMs = 30000;

// Sends a message to a window of the program and waits for its answer, at
// most kPatienceMs; none when the program does not answer in time.
std::optional<LRESULT> sendPatiently(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kPatienceMs, &result) == 0) {
        return std::nullopt;
    }
    return static_cast<LRESULT>(result);
}

const std::wstring kNoAnswer = L"(no answer)";

std::wstring windowText(HWND window) {
    wchar_t buffer[1024] = {};
    if (!sendPatiently(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer))) return kNoAnswer;
    return buffer;
}

// The whole text of a window, however long.
std::wstring fullWindowText(HWND window) {
    const std::optional<LRESULT> length = sendPatiently(window, WM_GETTEXTLENGTH, 0, 0);
    if (!length) return kNoAnswer;
    std::wstring text(static_cast<std::size_t>(*length) + 1, L'\0');
    const std::optional<LRESULT> copied =
        sendPatiently(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    if (!copied) return kNoAnswer;
    text.resize(static_cast<std::size_t>(*copied));
    return text;
}

void setWindowText(HWND window, const std::wstring& text) {
    EXPECT_TRUE(sendPatiently(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())))
        << "the program takes a text of " << text.size() << " units in time";
}

std::wstring className(HWND window) {
    wchar_t buffer[256] = {};
    GetClassNameW(window, buffer, 256);
    return buffer;
}

bool sameClass(HWND window, const wchar_t* name) { return lstrcmpiW(className(window).c_str(), name) == 0; }

DWORD processOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// Top-level windows of class `name`, hidden ones included.
std::vector<HWND> topLevelWindows(const wchar_t* name) {
    struct Search { const wchar_t* name; std::vector<HWND> found; } search{name, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (sameClass(window, s.name)) s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> childWindows(HWND parent) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back(child);
    }
    return children;
}

// The message box that the program's thread shows, once it is there.
HWND findMessageBox(DWORD thread, DWORD waitMs) {
    const DWORD start = GetTickCount();
    do {
        HWND found = nullptr;
        EnumThreadWindows(
            thread,
            [](HWND window, LPARAM data) -> BOOL {
                if (sameClass(window, L"#32770") && IsWindowVisible(window)) {
                    *reinterpret_cast<HWND*>(data) = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        if (found != nullptr) return found;
        Sleep(20);
    } while (GetTickCount() - start < waitMs);
    return nullptr;
}

// A running copy of the program and its main window.
struct Target {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
    DWORD thread = 0;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        if (process.hProcess != nullptr) {
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
};

bool startProcess(PROCESS_INFORMATION& info) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &info) != 0;
}

// Starts a copy and waits until its window is there and idle.
bool launch(Target& target) {
    if (!startProcess(target.process)) {
        ADD_FAILURE() << "start " << utf8(program) << ": error " << GetLastError();
        return false;
    }
    WaitForInputIdle(target.process.hProcess, kPatienceMs);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kPatienceMs) {
        for (HWND window : topLevelWindows(L"SIMULATOR")) {
            if (processOf(window) == target.process.dwProcessId && IsWindowVisible(window)) {
                target.window = window;
                target.thread = GetWindowThreadProcessId(window, nullptr);
                return true;
            }
        }
        if (WaitForSingleObject(target.process.hProcess, 50) == WAIT_OBJECT_0) break;
    }
    ADD_FAILURE() << "the main window does not appear";
    return false;
}

// Waits for the process's end and checks its exit code.
void expectEndWithExitCodeZero(HANDLE process) {
    ASSERT_EQ(WaitForSingleObject(process, kPatienceMs), DWORD{WAIT_OBJECT_0}) << "the process ends";
    DWORD code = 12345;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u) << "exit code";
}

// Closes the window as its close box does and waits for the process's end.
void closeAndExpectExitCodeZero(HANDLE process, HWND window) {
    SCOPED_TRACE("WM_CLOSE");
    PostMessageW(window, WM_CLOSE, 0, 0);
    expectEndWithExitCodeZero(process);
}

// ----------------------------------------------------------------------------
// What the form should be

struct ExpectedControl {
    int id;
    const wchar_t* className;
    unsigned long style;
    const wchar_t* text;
    int x, y, width, height;
};

constexpr unsigned long kButton = 0x50000000, kEdit = 0x50800002, kStatic = 0x50000000;

const ExpectedControl kControls[43] = {
    {1000, L"Button", kButton, L"シミュレーション開始！", 40, 195, 400, 40},
    {1001, L"Edit", kEdit, L"3.0", 105, 20, 50, 22},
    {1002, L"Edit", kEdit, L"20.0", 320, 20, 50, 22},
    {1003, L"Edit", kEdit, L"71.0", 105, 65, 50, 22},
    {1004, L"Edit", kEdit, L"0", 320, 65, 50, 22},
    {1005, L"Edit", kEdit, L"12", 105, 110, 50, 22},
    {1006, L"Edit", kEdit, L"2500", 320, 110, 50, 22},
    {1007, L"Edit", kEdit, L"1", 105, 155, 50, 22},
    {1008, L"Edit", kEdit, L"1000", 315, 155, 60, 22},
    {1009, L"Edit", kEdit, L"", 135, 260, 70, 22},
    {1010, L"Edit", kEdit, L"", 350, 260, 70, 22},
    {1011, L"Edit", kEdit, L"", 135, 305, 70, 22},
    {1012, L"Edit", kEdit, L"", 350, 305, 70, 22},
    {1013, L"Edit", kEdit, L"", 135, 350, 70, 22},
    {1014, L"Edit", kEdit, L"", 350, 350, 70, 22},
    {1020, L"Static", kStatic, L"換金率", 50, 21, 100, 22},
    {1021, L"Static", kStatic, L"円", 160, 21, 100, 22},
    {1022, L"Static", kStatic, L"回転率", 265, 21, 100, 22},
    {1023, L"Static", kStatic, L"回／千円", 375, 21, 100, 22},
    {1024, L"Static", kStatic, L"大当出玉", 35, 65, 100, 22},
    {1025, L"Static", kStatic, L"玉／１Ｒ", 160, 65, 100, 22},
    {1026, L"Static", kStatic, L"時短増減", 250, 65, 100, 22},
    {1027, L"Static", kStatic, L"玉／回転", 375, 65, 100, 22},
    {1028, L"Static", kStatic, L"打つ時間", 35, 111, 100, 22},
    {1029, L"Static", kStatic, L"時間", 160, 111, 100, 22},
    {1030, L"Static", kStatic, L"貯玉", 280, 111, 100, 22},
    {1031, L"Static", kStatic, L"玉使用", 375, 111, 100, 22},
    {1032, L"Static", kStatic, L"持ち越し", 35, 156, 100, 22},
    {1033, L"Static", kStatic, L"０:無 １:有", 160, 156, 100, 22},
    {1034, L"Static", kStatic, L"日数", 278, 156, 180, 22},
    {1035, L"Static", kStatic, L"日", 380, 156, 100, 22},
    {1036, L"Static", kStatic, L"最大連チャン", 35, 261, 180, 22},
    {1037, L"Static", kStatic, L"回", 210, 261, 100, 22},
    {1038, L"Static", kStatic, L"平均出玉", 280, 261, 100, 22},
    {1039, L"Static", kStatic, L"玉", 425, 261, 100, 22},
    {1040, L"Static", kStatic, L"最高勝ち額", 50, 306, 100, 22},
    {1041, L"Static", kStatic, L"円", 210, 306, 100, 22},
    {1042, L"Static", kStatic, L"平均投資", 280, 306, 100, 22},
    {1043, L"Static", kStatic, L"円", 425, 306, 100, 22},
    {1044, L"Static", kStatic, L"最大投資", 65, 351, 100, 22},
    {1045, L"Static", kStatic, L"円", 210, 351, 100, 22},
    {1046, L"Static", kStatic, L"平均収支", 280, 351, 100, 22},
    {1047, L"Static", kStatic, L"円", 425, 351, 100, 22},
};

constexpr int kStartButtonId = 1000;
constexpr int kFirstInputId = 1001;
constexpr int kFirstResultId = 1009;

// The messages of the eight rules, in field order, as the boxes show them.
const wchar_t* const kRuleMessages[8] = {
    L"換金率：0<換金率≦4の数字を半角で入れてください",
    L"回転率：１５より大きい数字を半角で入力してください",
    L"大当出玉：０～２００の間の数字を半角で入力してください",
    L"時短増減：－１０～１０の間の数字を半角で入力してください",
    L"打つ時間：０～２０の間の数字を半角で入力してください",
    L"貯玉：０以上の整数を半角で入力してください",
    L"持ち越し：０か１を半角で入力してください",
    L"日数：１～１０００の整数を半角で入力してください",
};

const std::array<std::wstring, 8> kDefaultTexts = {L"3.0", L"20.0", L"71.0", L"0", L"12", L"2500", L"1", L"1000"};

HWND control(const Target& target, int id) { return GetDlgItem(target.window, id); }

std::array<std::wstring, 6> resultTexts(const Target& target) {
    std::array<std::wstring, 6> texts;
    for (int i = 0; i < 6; ++i) texts[static_cast<std::size_t>(i)] = windowText(control(target, kFirstResultId + i));
    return texts;
}

void setInputTexts(const Target& target, const std::array<std::wstring, 8>& texts) {
    for (int i = 0; i < 8; ++i) setWindowText(control(target, kFirstInputId + i), texts[static_cast<std::size_t>(i)]);
}

std::array<std::wstring, 6> shownFigures(const RunResults& r) {
    const std::int32_t figures[6] = {r.longestChain,      r.averagePayout, r.bestWin,
                                     r.averageInvestment, r.maxInvestment, r.averageNetGain};
    std::array<std::wstring, 6> texts;
    for (std::size_t i = 0; i < 6; ++i) texts[i] = std::to_wstring(figures[i]);
    return texts;
}

std::string joined(const std::array<std::wstring, 6>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out.append(1, ' ');
        out.append(utf8(texts[i]));
    }
    return out;
}

// The seed in [first, last] whose run shows `shown`, if there is one. Seeds
// are tried outward from `around` (from `first` when not given), where the
// caller expects the seed to lie.
std::optional<std::uint32_t> seedThatShows(const RunParameters& parameters, std::uint32_t first,
                                           std::uint32_t last, const std::array<std::wstring, 6>& shown,
                                           std::optional<std::uint32_t> around = std::nullopt) {
    if (last < first) return std::nullopt;
    const std::uint32_t centre = std::clamp(around.value_or(first), first, last);
    auto shows = [&](std::uint32_t seed) {
        pachisim::RandomSource source;
        source.seed(seed);
        return shownFigures(pachisim::referenceRunSimulation(parameters, source)) == shown;
    };
    for (std::uint32_t step = 0; step <= last - first; ++step) {
        const bool above = last - centre >= step;
        const bool below = step > 0 && centre - first >= step;
        if (above && shows(centre + step)) return centre + step;
        if (below && shows(centre - step)) return centre - step;
        if (!above && !below) break;
    }
    return std::nullopt;
}

// ----------------------------------------------------------------------------
// Cases

TEST(Gui, Window) {
    Target target;
    ASSERT_TRUE(launch(target));
    const HWND window = target.window;
    EXPECT_EQ(utf8(className(window)), "SIMULATOR");
    EXPECT_EQ(utf8(windowText(window)), "  ミラクシオ") << "window title";
    const auto style = static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE));
    // The system adds WS_CLIPSIBLINGS to every top-level window; ShowWindow adds WS_VISIBLE.
    EXPECT_EQ(hex(style & ~static_cast<unsigned long>(WS_CLIPSIBLINGS)), hex(0x00CA0000 | WS_VISIBLE)) << "window style";
    // WS_EX_WINDOWEDGE comes with every caption.
    const auto exStyle = static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE));
    EXPECT_EQ(hex(exStyle & ~static_cast<unsigned long>(WS_EX_WINDOWEDGE)), hex(0)) << "window extended style";
    EXPECT_EQ(hex(static_cast<unsigned long>(GetClassLongPtrW(window, GCL_STYLE))), hex(CS_HREDRAW | CS_VREDRAW))
        << "class style";
    EXPECT_EQ(GetWindow(window, GW_OWNER), nullptr) << "no owner";
    EXPECT_EQ(GetMenu(window), nullptr) << "no menu";
    EXPECT_EQ(topLevelWindows(L"SIMULATOR").size(), 1u) << "one window of the class";

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right - client.left, 480) << "client width";
    EXPECT_EQ(client.bottom - client.top, 400) << "client height";

    const int width = 480 + GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER) +
                      GetSystemMetrics(SM_CXDLGFRAME);
    const int height = 400 + GetSystemMetrics(SM_CYEDGE) + GetSystemMetrics(SM_CYBORDER) +
                       GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2 - width / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 2 - height / 2;
    RECT outer{};
    GetWindowRect(window, &outer);
    EXPECT_EQ((std::array<long, 4>{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
              (std::array<long, 4>{x, y, width, height}))
        << "window x, y, width and height";

    closeAndExpectExitCodeZero(target.process.hProcess, window);
}

TEST(Gui, Controls) {
    Target target;
    ASSERT_TRUE(launch(target));
    const std::vector<HWND> children = childWindows(target.window);
    ASSERT_EQ(children.size(), 43u) << "number of controls";

    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(target.thread, &gui);

    for (std::size_t i = 0; i < 43; ++i) {
        const ExpectedControl& expected = kControls[i];
        const HWND child = children[i];  // in creation order
        SCOPED_TRACE("control " + std::to_string(expected.id));
        EXPECT_EQ(GetDlgCtrlID(child), expected.id);
        EXPECT_TRUE(sameClass(child, expected.className)) << "class " << utf8(className(child));
        auto style = static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE));
        // An edit control keeps WS_BORDER to itself and draws that border.
        if (sameClass(child, L"Edit")) style |= WS_BORDER;
        EXPECT_EQ(hex(style), hex(expected.style)) << "style";
        EXPECT_EQ(hex(static_cast<unsigned long>(GetWindowLongW(child, GWL_EXSTYLE))), hex(0)) << "extended style";
        RECT rect{};
        GetWindowRect(child, &rect);
        MapWindowPoints(nullptr, target.window, reinterpret_cast<POINT*>(&rect), 2);
        EXPECT_EQ((std::array<long, 4>{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}),
                  (std::array<long, 4>{expected.x, expected.y, expected.width, expected.height}))
            << "rectangle";
        EXPECT_EQ(utf8(windowText(child)), utf8(expected.text)) << "text";
        EXPECT_EQ(SendMessageW(child, WM_GETFONT, 0, 0), 0) << "has no font of its own";
        EXPECT_NE(gui.hwndFocus, child) << "has no focus";
    }
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

struct RunCase {
    const char* name;
    std::optional<std::array<std::wstring, 8>> texts;  // none: the initial texts
    RunParameters parameters;                          // what the texts read as
};

std::wstring repeated(wchar_t c, std::size_t count) { return std::wstring(count, c); }

// Sends a message and waits for its answer, at most a minute: a press that
// shows a message box instead of running would never be answered.
std::optional<LRESULT> sendWithTimeLimit(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, 60000, &result) == 0) return std::nullopt;
    return static_cast<LRESULT>(result);
}

std::optional<LRESULT> pressStart(const Target& target) {
    return sendWithTimeLimit(control(target, kStartButtonId), BM_CLICK, 0, 0);
}

// Checks figures against the engine's runs of the seeds in [first, last];
// returns the seed.
std::optional<std::uint32_t> expectRunOfSeed(const RunParameters& parameters, std::uint32_t first,
                                             std::uint32_t last, const std::array<std::wstring, 6>& shown,
                                             std::optional<std::uint32_t> around = std::nullopt) {
    const bool read = std::find(shown.begin(), shown.end(), kNoAnswer) == shown.end();
    const std::optional<std::uint32_t> seed = read ? seedThatShows(parameters, first, last, shown, around) : std::nullopt;
    EXPECT_TRUE(seed) << "figures " << joined(shown)
                      << (read ? " are the run of no seed in " + std::to_string(first) + ".." + std::to_string(last)
                               : " not read from the fields");
    return seed;
}

// Presses the start button (by default, a BM_CLICK sent to it) and checks
// the six figures against the engine for every seed that the millisecond
// clock showed during the press.
void pressAndCheckFigures(const Target& target, const RunParameters& parameters,
                          const std::function<std::optional<LRESULT>()>& press = {}) {
    const std::uint32_t before = timeGetTime();
    const std::optional<LRESULT> result = press ? press() : pressStart(target);
    const std::uint32_t after = timeGetTime();
    if (!result) {
        ADD_FAILURE() << "the press is not answered within a minute";
        // A message box in place of the run would hold up every later check.
        if (const HWND box = findMessageBox(target.thread, 0)) {
            ADD_FAILURE() << "a message box shows " << utf8(windowText(GetDlgItem(box, 0xFFFF)));
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        return;
    }
    EXPECT_EQ(*result, 0) << "the command returns";
    expectRunOfSeed(parameters, before, after, resultTexts(target));
}

TEST(Gui, Start) {
    Target target;
    ASSERT_TRUE(launch(target));
    const HWND button = control(target, kStartButtonId);

    const std::array<std::wstring, 8> oneDay = {L"3.0", L"20.0", L"71.0", L"0", L"12", L"2500", L"0", L"1"};
    const RunCase cases[] = {
        {"initial texts", std::nullopt, {3, 20, 71, 0, 12, 2500, 1, 1000}},
        {"losing machine", std::array<std::wstring, 8>{L"4", L"20", L"0", L"-10", L"2", L"0", L"0", L"10"},
         {4, 20, 0, -10, 2, 0, 0, 10}},
        {"one day without carry-over", oneDay, {3, 20, 71, 0, 12, 2500, 0, 1}},
        {"texts read by the number rules",
         std::array<std::wstring, 8>{L" 3,5", L"2e1", L"71abc", L"+0", L"1.5", L"２５００", L"1.9", L"5"},
         {3, 20, 71, 0, 1.5, 0, 1, 5}},
        // Only the first 254 characters are read: 0...01 of 10000.
        {"long day-count text",
         std::array<std::wstring, 8>{L"3.0", L"20.0", L"71.0", L"0", L"12", L"2500", L"1",
                                     repeated(L'0', 253) + L"10000"},
         {3, 20, 71, 0, 12, 2500, 1, 1}},
    };
    std::array<std::wstring, 6> previous = resultTexts(target);
    EXPECT_EQ(previous, (std::array<std::wstring, 6>{})) << "result fields empty before the first run";
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.texts) {
            setInputTexts(target, *c.texts);
            for (int i = 0; i < 8; ++i) {
                EXPECT_EQ(windowText(control(target, kFirstInputId + i)).size(), (*c.texts)[static_cast<std::size_t>(i)].size())
                    << "field " << kFirstInputId + i << " holds its text";
            }
            // Typing (the fields' change notifications) starts no run.
            EXPECT_EQ(joined(resultTexts(target)), joined(previous)) << "results unchanged by typing";
        }
        pressAndCheckFigures(target, c.parameters);
        previous = resultTexts(target);
    }

    // The command runs whatever the notification code; other identifiers do nothing.
    setInputTexts(target, oneDay);
    {
        SCOPED_TRACE("WM_COMMAND 1000 with a double-click code");
        pressAndCheckFigures(target, {3, 20, 71, 0, 12, 2500, 0, 1}, [&] {
            return sendWithTimeLimit(target.window, WM_COMMAND, MAKEWPARAM(kStartButtonId, BN_DOUBLECLICKED),
                                     reinterpret_cast<LPARAM>(button));
        });
    }
    previous = resultTexts(target);
    for (int id : {1001, 1009, 1014, 1020, 0}) {
        SCOPED_TRACE("WM_COMMAND " + std::to_string(id));
        EXPECT_EQ(sendWithTimeLimit(target.window, WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), 0).value_or(-1), 0)
            << "returns 0";
        EXPECT_EQ(joined(resultTexts(target)), joined(previous)) << "changes no result";
        EXPECT_EQ(findMessageBox(target.thread, 0), nullptr) << "shows no message box";
    }
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

// Waits until the program's thread has handled every message posted to it
// so far: a selection posted to an input field behind them shows. (Needs a
// field with some text; the selection is left on its first character.)
bool postedMessagesHandled(const Target& target) {
    for (int i = 0; i < 8; ++i) {
        const HWND field = control(target, kFirstInputId + i);
        if (sendPatiently(field, WM_GETTEXTLENGTH, 0, 0).value_or(0) == 0) continue;
        sendPatiently(field, EM_SETSEL, 0, 0);
        PostMessageW(field, EM_SETSEL, 0, 1);
        const LRESULT mark = MAKELONG(0, 1);
        for (const DWORD start = GetTickCount(); GetTickCount() - start < kPatienceMs; Sleep(5)) {
            if (sendPatiently(field, EM_GETSEL, 0, 0) == mark) return true;
        }
        return false;
    }
    return false;
}

// Presses start and checks the message box that the press shows: caption,
// owner, the one message, no icon and one OK button, which closes it. The
// result fields must still show `before` afterwards.
void pressAndExpectMessageBox(const Target& target, const std::wstring& message,
                              const std::array<std::wstring, 6>& before) {
    // The box is modal inside the command, so the press is posted.
    PostMessageW(control(target, kStartButtonId), BM_CLICK, 0, 0);
    const HWND box = findMessageBox(target.thread, kPatienceMs);
    ASSERT_NE(box, nullptr) << "a message box appears";
    EXPECT_EQ(utf8(windowText(box)), "メッセージ") << "caption";
    EXPECT_EQ(GetWindow(box, GW_OWNER), target.window) << "owned by the main window";
    std::vector<HWND> buttons;
    std::vector<std::wstring> statics;
    int icons = 0;
    for (HWND child : childWindows(box)) {
        if (!IsWindowVisible(child)) continue;
        if (sameClass(child, L"Button")) buttons.push_back(child);
        if (sameClass(child, L"Static")) {
            const auto style = static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE));
            if ((style & SS_TYPEMASK) == SS_ICON) {
                if (SendMessageW(child, STM_GETICON, 0, 0) != 0) ++icons;
            } else {
                statics.push_back(windowText(child));
            }
        }
    }
    EXPECT_EQ(statics.size(), 1u) << "one text";
    if (!statics.empty()) {
        EXPECT_EQ(utf8(statics[0]), utf8(message)) << "message";
    }
    EXPECT_EQ(icons, 0) << "no icon";
    EXPECT_EQ(buttons.size(), 1u) << "one button";
    if (!buttons.empty()) {
        EXPECT_EQ(GetDlgCtrlID(buttons[0]), IDOK) << "the button is OK";
        PostMessageW(buttons[0], BM_CLICK, 0, 0);
    } else {
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    const DWORD start = GetTickCount();
    while (IsWindow(box) && GetTickCount() - start < kPatienceMs) Sleep(10);
    EXPECT_FALSE(IsWindow(box)) << "OK closes the box";
    // A second box would show before the program handles what was posted after the first one's OK.
    EXPECT_TRUE(postedMessagesHandled(target)) << "the program handles the messages posted after OK";
    EXPECT_EQ(findMessageBox(target.thread, 0), nullptr) << "no second box";
    EXPECT_EQ(joined(resultTexts(target)), joined(before)) << "results unchanged";
}

struct BadCase {
    const char* name;
    std::vector<std::pair<int, std::wstring>> texts;  // field index and text, over the good texts
    const wchar_t* message;
};

TEST(Gui, BadFields) {
    Target target;
    ASSERT_TRUE(launch(target));

    const BadCase cases[] = {
        {"exchange rate 4.01", {{0, L"4.01"}}, kRuleMessages[0]},
        {"spin rate 15", {{1, L"15"}}, kRuleMessages[1]},
        {"spin rate in full-width digits", {{1, L"２０"}}, kRuleMessages[1]},
        {"spin rate whose 254 characters end in 1", {{1, repeated(L' ', 253) + L"16"}}, kRuleMessages[1]},
        {"balls per round 200.5", {{2, L"200.5"}}, kRuleMessages[2]},
        {"support ball delta 10.5", {{3, L"10.5"}}, kRuleMessages[3]},
        {"play hours 0", {{4, L"0"}}, kRuleMessages[4]},
        {"saved balls -1", {{5, L"-1"}}, kRuleMessages[5]},
        {"carry-over 2", {{6, L"2"}}, kRuleMessages[6]},
        {"day count 1001", {{7, L"1001"}}, kRuleMessages[7]},
        {"bad exchange rate and bad day count", {{0, L"0"}, {7, L"0"}}, kRuleMessages[0]},
    };

    // Figures from a good run first, so that "unchanged" has something to keep.
    const std::array<std::wstring, 8> good = {L"3.0", L"20.0", L"71.0", L"0", L"12", L"2500", L"0", L"1"};
    setInputTexts(target, good);
    pressStart(target);
    const std::array<std::wstring, 6> before = resultTexts(target);
    EXPECT_FALSE(before[0].empty()) << "a good run fills the result fields: " << joined(before);

    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::wstring, 8> texts = good;
        for (const auto& [index, text] : c.texts) texts[static_cast<std::size_t>(index)] = text;
        setInputTexts(target, texts);
        pressAndExpectMessageBox(target, c.message, before);
    }
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

TEST(Gui, SingleInstance) {
    Target first;
    ASSERT_TRUE(launch(first));
    const std::wstring title = windowText(first.window);
    {
        SCOPED_TRACE("a second copy ends by itself");
        Target second;
        ASSERT_TRUE(startProcess(second.process)) << "start a second copy";
        expectEndWithExitCodeZero(second.process.hProcess);
    }
    const std::vector<HWND> windows = topLevelWindows(L"SIMULATOR");
    EXPECT_EQ(windows, std::vector<HWND>{first.window}) << "the first copy's window is the one of the class";
    EXPECT_EQ(utf8(windowText(first.window)), utf8(title)) << "the first copy's title is unchanged";
    EXPECT_EQ(WaitForSingleObject(first.process.hProcess, 0), DWORD{WAIT_TIMEOUT}) << "the first copy still runs";

    closeAndExpectExitCodeZero(first.process.hProcess, first.window);
    // Once the first copy has ended, a new copy runs again.
    Target third;
    ASSERT_TRUE(launch(third)) << "a copy starts after the first has ended";
    closeAndExpectExitCodeZero(third.process.hProcess, third.window);
}

TEST(Gui, Resources) {
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr) << "load the program as a resource file";
    std::vector<ULONG_PTR> types;
    EnumResourceTypesW(
        module,
        [](HMODULE, LPWSTR type, LONG_PTR data) -> BOOL {
            reinterpret_cast<std::vector<ULONG_PTR>*>(data)->push_back(
                IS_INTRESOURCE(type) ? reinterpret_cast<ULONG_PTR>(type) : ~ULONG_PTR{0});
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&types));
    EXPECT_EQ(types, std::vector<ULONG_PTR>{24}) << "resource types";
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    EXPECT_NE(found, nullptr) << "manifest resource 1";
    if (found != nullptr) {
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        const std::string manifest(data, SizeofResource(module, found));
        EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos) << "manifest asks for asInvoker";
        EXPECT_NE(manifest.find("uiAccess=\"false\""), std::string::npos) << "manifest asks for no UI access";
        EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos) << "manifest names no themed common controls";
        EXPECT_EQ(manifest.find("dependency"), std::string::npos) << "manifest names no dependency";
    }
    FreeLibrary(module);
}

// ----------------------------------------------------------------------------
// The window under abuse

// The program reads each field with a limit of 255 units, NUL included.
constexpr std::size_t kReadUnits = 254;

// Two days of one hour: cases that run cost little.
const std::array<std::wstring, 8> kSmallRunTexts = {L"3.0", L"20.0", L"71.0", L"0", L"1", L"2500", L"0", L"2"};

// What the engine makes of the texts that the fields hold: the first 254
// units of each, in UTF-8 (the system's conversion, a lone surrogate
// becoming U+FFFD).
RunParameters engineReading(const std::array<std::wstring, 8>& held) {
    pachisim::ParameterTexts texts;
    for (std::size_t i = 0; i < held.size(); ++i) texts.texts[i] = utf8(std::wstring_view(held[i]).substr(0, kReadUnits));
    return pachisim::parseRunParameters(texts);
}

double fieldValue(const RunParameters& p, int field) {
    switch (field) {
    case 0: return p.exchangeRate;
    case 1: return p.spinRate;
    case 2: return p.ballsPerRound;
    case 3: return p.supportBallDelta;
    case 4: return p.playHours;
    case 5: return p.savedBalls;
    case 6: return p.carryOver;
    default: return p.dayCount;
    }
}

// The program answers a sent message and a further press still gives the
// engine's figures.
void expectAnswering(const Target& target, const std::string& when) {
    SCOPED_TRACE(when);
    EXPECT_TRUE(sendPatiently(target.window, WM_NULL, 0, 0)) << "WM_NULL is answered";
    setInputTexts(target, kSmallRunTexts);
    pressAndCheckFigures(target, engineReading(kSmallRunTexts));
}

struct AbuseCase {
    const char* name;
    int field;               // index 0-7 of the field that gets the text, over the small-run texts
    std::wstring text;
    double readsAs;          // the value that the field's first 254 units read as
    const wchar_t* message;  // the box that the press shows, or none: a run
};

TEST(Gui, AbusedFields) {
    Target target;
    ASSERT_TRUE(launch(target));

    const double infinity = std::numeric_limits<double>::infinity();
    const AbuseCase cases[] = {
        // WM_SETTEXT is not bound by the typing limit of the field. (Wine's
        // edit control takes seconds over 30000 digits, so few cases have them.)
        {"30000 digits of day count, 2 in the first 254", 7, repeated(L'0', 253) + L"2" + repeated(L'9', 29746), 2,
         nullptr},
        {"30000 ones of day count", 7, repeated(L'1', 30000), 2147483647, kRuleMessages[7]},
        {"30000 spaces before the play hours", 4, repeated(L' ', 29998) + L"12", 0, kRuleMessages[4]},
        {"exchange rate 0...04 whose unit 255 adds a 0", 0, repeated(L'0', 253) + L"4" + repeated(L'0', 46), 4, nullptr},
        {"a spin rate of 300 nines", 1, repeated(L'9', 300), 1e254, nullptr},
        {"saved balls 1e99...9 beyond the range of doubles", 5, L"1e" + repeated(L'9', 298), infinity, nullptr},
        // Control characters: only tab to carriage return are white space.
        {"tab, line feed, vertical tab, form feed, return and space before the play hours", 4, L"\t\n\v\f\r 1", 1,
         nullptr},
        {"SOH before the exchange rate", 0, L"\x01" L"3", 0, kRuleMessages[0]},
        {"DEL inside the day count", 7, L"2\x7F" L"5", 2, nullptr},
        {"ESC inside the spin rate", 1, L"2\x1B" L"0", 2, kRuleMessages[1]},
        {"next line (U+0085) before a negative saved balls", 5, L"\x85" L"-1", 0, nullptr},
        {"no-break space before the play hours", 4, L"\xA0" L"12", 0, kRuleMessages[4]},
        {"byte-order mark before the exchange rate", 0, L"\xFEFF" L"3", 0, kRuleMessages[0]},
        // Beyond the Basic Multilingual Plane: surrogate pairs.
        {"a surrogate pair inside the play hours", 4, L"1\U0001F600" L"2", 1, nullptr},
        {"a surrogate pair straddling the 254-unit limit", 7, repeated(L'0', 252) + L"3\U00020000" L"0", 3, nullptr},
        {"a surrogate pair as units 253 and 254", 1, repeated(L' ', 250) + L"16\U0001F600" L"0", 16, nullptr},
        {"a mathematical digit as exponent of saved balls", 5, L"2e\U0001D7D1", 2, nullptr},
        {"a spin rate in mathematical digits", 1, L"\U0001D7D0\U0001D7CE", 0, kRuleMessages[1]},
        // Lone surrogates end a number like any other character outside ASCII.
        {"a lone high surrogate inside the day count", 7, L"1\xD800" L"001", 1, nullptr},
        {"a lone low surrogate inside the spin rate", 1, L"2\xDC00" L"0", 2, kRuleMessages[1]},
        {"a reversed pair inside the exchange rate", 0, L"3\xDC00\xD800" L".5", 3, nullptr},
        {"a lone high surrogate ending the carry-over", 6, L"1\xDBFF", 1, nullptr},
        {"a lone low surrogate for play hours", 4, L"\xDFFF", 0, kRuleMessages[4]},
        {"a lone high surrogate as the 254th unit", 7, repeated(L'0', 253) + L"\xD800" L"5", 0, kRuleMessages[7]},
        // Full-width forms are no digits, signs, points or spaces.
        {"an ideographic space before the play hours", 4, L"　12", 0, kRuleMessages[4]},
        {"a full-width point in the exchange rate", 0, L"3．5", 3, nullptr},
        {"a full-width minus before saved balls", 5, L"－1", 0, nullptr},
        {"a full-width digit after the day count", 7, L"2０", 2, nullptr},
        {"a day count in full-width digits", 7, L"１０", 0, kRuleMessages[7]},
        {"balls per round in full-width digits", 2, L"７１", 0, nullptr},
    };

    // A run first, so that "results unchanged" after a box has figures to keep.
    setInputTexts(target, kSmallRunTexts);
    pressAndCheckFigures(target, engineReading(kSmallRunTexts));

    for (const AbuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::wstring, 8> texts = kSmallRunTexts;
        texts[static_cast<std::size_t>(c.field)] = c.text;
        setInputTexts(target, texts);
        std::array<std::wstring, 8> held;
        for (int i = 0; i < 8; ++i) held[static_cast<std::size_t>(i)] = fullWindowText(control(target, kFirstInputId + i));
        const std::wstring& got = held[static_cast<std::size_t>(c.field)];
        EXPECT_TRUE(got == c.text) << "field " << kFirstInputId + c.field << " holds not the " << c.text.size()
                                   << " units given but " << got.size() << " units " << utf8(got.substr(0, 40));

        // The expectation, from the engine and from the table.
        const RunParameters reading = engineReading(held);
        EXPECT_EQ(fieldValue(reading, c.field), c.readsAs) << "the engine's reading of the field";
        const std::optional<std::string_view> verdict = pachisim::validateRunParameters(reading);
        EXPECT_EQ(verdict ? std::string(*verdict) : "none", utf8(c.message != nullptr ? c.message : L"none"))
            << "the engine's message";

        if (c.message != nullptr) {
            pressAndExpectMessageBox(target, c.message, resultTexts(target));
        } else {
            pressAndCheckFigures(target, reading);
        }
    }
    expectAnswering(target, "after the abused fields");
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

// Reads the six result fields at one exact place in the program's message
// queue: between the messages posted before post() and those posted after
// it, however slowly the program or this process is scheduled.
//
// This process's window owns the clipboard. post() queues a selection and a
// copy to the first result field; when the program takes them, its edit
// control empties the clipboard, which sends WM_DESTROYCLIPBOARD to the
// owner and waits for the answer. While a thread waits for the answer to a
// message it sent, it answers the messages sent to it, so the owner's
// window procedure reads the six fields right then. Nothing else about the
// program changes: the copy leaves the texts as they are.
class QueuedSnapshot {
public:
    explicit QueuedSnapshot(const Target& target) : target_(target) {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &QueuedSnapshot::windowProcedure;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);  // fails harmlessly once it exists
        owner_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
        ready_ = owner_ != nullptr && takeClipboard();
        EXPECT_TRUE(ready_) << "this process's window owns the clipboard before the messages are posted";
    }
    QueuedSnapshot(const QueuedSnapshot&) = delete;
    QueuedSnapshot& operator=(const QueuedSnapshot&) = delete;
    ~QueuedSnapshot() {
        if (owner_ != nullptr) DestroyWindow(owner_);
    }

    // Queues the messages at whose turn the fields are read.
    void post() const {
        const HWND field = control(target_, kFirstResultId);
        PostMessageW(field, EM_SETSEL, 0, -1);
        PostMessageW(field, WM_COPY, 0, 0);
    }

    // Waits until the program has taken the copy, handling this thread's
    // messages meanwhile; the texts, or none (reported) if it never did.
    std::optional<std::array<std::wstring, 6>> take() {
        const DWORD start = GetTickCount();
        while (ready_ && !taken_ && !lost_ && GetTickCount() - start < kPatienceMs) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
        if (!ready_) return std::nullopt;
        if (lost_) {
            ADD_FAILURE() << "the clipboard stays this process's until the program's copy (another window emptied it)";
            return std::nullopt;
        }
        EXPECT_TRUE(taken_) << "the program takes the copy queued behind the press";
        if (!taken_) return std::nullopt;
        // The program waits that long for the owner's answer, then goes on.
        constexpr DWORD kOwnerAnswerMs = 5000;
        EXPECT_LT(readMs_, kOwnerAnswerMs) << "the fields are read while the program waits (ms)";
        if (readMs_ >= kOwnerAnswerMs) return std::nullopt;
        return texts_;
    }

    // The clock when the fields were read.
    std::uint32_t takenAt() const { return takenAt_; }

private:
    static constexpr const wchar_t* kClassName = L"gui_checks clipboard owner";

    bool takeClipboard() {
        // Another process may hold the clipboard open for a moment.
        for (const DWORD start = GetTickCount(); GetTickCount() - start < kPatienceMs; Sleep(10)) {
            if (!OpenClipboard(owner_)) continue;
            const bool emptied = EmptyClipboard() != 0;
            CloseClipboard();
            if (emptied && GetClipboardOwner() == owner_) return true;
        }
        return false;
    }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<QueuedSnapshot*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_DESTROYCLIPBOARD && self != nullptr && !self->taken_) {
            // Only the copy that was posted counts: the program's field holds the clipboard open.
            if (GetOpenClipboardWindow() != control(self->target_, kFirstResultId)) {
                self->lost_ = true;
                return 0;
            }
            const DWORD start = GetTickCount();
            self->texts_ = resultTexts(self->target_);
            self->takenAt_ = timeGetTime();
            self->readMs_ = GetTickCount() - start;
            self->taken_ = true;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    const Target& target_;
    HWND owner_ = nullptr;
    bool ready_ = false;
    bool taken_ = false;
    bool lost_ = false;  // another window emptied the clipboard first
    std::array<std::wstring, 6> texts_;
    std::uint32_t takenAt_ = 0;
    DWORD readMs_ = 0;
};

void clearResults(const Target& target) {
    for (int i = 0; i < 6; ++i) setWindowText(control(target, kFirstResultId + i), L"");
}

// A way to press start with a posted message.
struct PostedPress {
    const char* name;
    bool toButton;  // BM_CLICK to the button, or WM_COMMAND 1000 to the window
};

const PostedPress kPostedPresses[] = {
    {"BM_CLICK posted to the button", true},
    {"WM_COMMAND 1000 posted to the window", false},
};

void postPress(const Target& target, const PostedPress& press) {
    const HWND button = control(target, kStartButtonId);
    if (press.toButton) {
        PostMessageW(button, BM_CLICK, 0, 0);
    } else {
        PostMessageW(target.window, WM_COMMAND, MAKEWPARAM(kStartButtonId, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    }
}

// Two presses posted back to back, with only the snapshot's copy between
// them: two complete runs, one after the other. The initial texts make runs
// of 1000 days, which last some milliseconds, so the second run starts from
// a later clock value than the first.
TEST(Gui, DoublePress) {
    Target target;
    ASSERT_TRUE(launch(target));
    const RunParameters parameters = engineReading(kDefaultTexts);
    // Handled after both presses: a selection in the first input field.
    const HWND marked = control(target, kFirstInputId);
    const LRESULT mark = MAKELONG(1, 2);

    for (const PostedPress& press : kPostedPresses) {
        SCOPED_TRACE(std::string("two ") + press.name);
        setInputTexts(target, kDefaultTexts);
        clearResults(target);
        sendPatiently(marked, EM_SETSEL, 0, 0);

        QueuedSnapshot snapshot(target);
        const std::uint32_t start = timeGetTime();
        postPress(target, press);
        snapshot.post();
        postPress(target, press);
        PostMessageW(marked, EM_SETSEL, 1, 2);
        const std::optional<std::array<std::wstring, 6>> between = snapshot.take();

        bool handled = false;
        for (const DWORD waitStart = GetTickCount(); !handled && GetTickCount() - waitStart < kPatienceMs; Sleep(5)) {
            handled = sendPatiently(marked, EM_GETSEL, 0, 0) == mark;
        }
        EXPECT_TRUE(handled) << "the message posted behind them is handled";
        const std::uint32_t end = timeGetTime();
        if (!between) continue;

        std::optional<std::uint32_t> first;
        {
            SCOPED_TRACE("first run");
            first = expectRunOfSeed(parameters, start, snapshot.takenAt(), *between);
        }
        SCOPED_TRACE("second run, from a later seed");
        if (first) expectRunOfSeed(parameters, *first + 1, end, resultTexts(target), snapshot.takenAt());
    }
    expectAnswering(target, "after the double presses");
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

// WM_CLOSE posted right behind a press (and the snapshot's copy): the run
// completes and writes its figures, then the window closes and the process
// ends with exit code 0.
TEST(Gui, CloseDuringRun) {
    const RunParameters parameters = engineReading(kDefaultTexts);
    for (const PostedPress& press : kPostedPresses) {
        SCOPED_TRACE(std::string("WM_CLOSE behind ") + press.name);
        Target target;
        ASSERT_TRUE(launch(target));

        QueuedSnapshot snapshot(target);
        const std::uint32_t start = timeGetTime();
        postPress(target, press);
        snapshot.post();
        PostMessageW(target.window, WM_CLOSE, 0, 0);
        const std::optional<std::array<std::wstring, 6>> shown = snapshot.take();

        expectEndWithExitCodeZero(target.process.hProcess);
        EXPECT_FALSE(IsWindow(target.window)) << "the window is gone";
        SCOPED_TRACE("the run completes first");
        if (shown) expectRunOfSeed(parameters, start, snapshot.takenAt(), *shown);
    }

    // WM_CLOSE while a message box is open: the box's own loop hands it to
    // the window, which goes with its box.
    SCOPED_TRACE("WM_CLOSE while a message box is open");
    Target target;
    ASSERT_TRUE(launch(target));
    std::array<std::wstring, 8> texts = kSmallRunTexts;
    texts[7] = L"0";
    setInputTexts(target, texts);
    PostMessageW(control(target, kStartButtonId), BM_CLICK, 0, 0);
    EXPECT_NE(findMessageBox(target.thread, kPatienceMs), nullptr) << "the box is open";
    closeAndExpectExitCodeZero(target.process.hProcess, target.window);
}

// Steps that the driver script combines with work on the host side.

void stepLaunch(bool press) {
    Target target;
    ASSERT_TRUE(launch(target));
    if (press) {
        pressStart(target);
        EXPECT_FALSE(windowText(control(target, kFirstResultId)).empty())
            << "the run shows figures: " << joined(resultTexts(target));
    }
    POINT origin{0, 0};
    ClientToScreen(target.window, &origin);
    RECT outer{};
    GetWindowRect(target.window, &outer);
    std::printf("client-origin %ld %ld\n", origin.x, origin.y);
    std::printf("window-rect %ld %ld %ld %ld\n", outer.left, outer.top, outer.right - outer.left,
                outer.bottom - outer.top);
    // Leave the copy running for the driver.
    CloseHandle(target.process.hProcess);
    CloseHandle(target.process.hThread);
    target.process = {};
}

TEST(Step, Launch) { stepLaunch(false); }
TEST(Step, LaunchRun) { stepLaunch(true); }

TEST(Step, Close) {
    const std::vector<HWND> windows = topLevelWindows(L"SIMULATOR");
    ASSERT_EQ(windows.size(), 1u) << "one running copy";
    const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processOf(windows[0]));
    ASSERT_NE(process, nullptr) << "open the running copy";
    closeAndExpectExitCodeZero(process, windows[0]);
    CloseHandle(process);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gui_checks --gtest_filter=TEST PROGRAM\n");
        return 100;
    }
    program = argv[1];
    const int status = RUN_ALL_TESTS();
    // A filter that names no test is the caller's mistake, not a pass.
    return testing::UnitTest::GetInstance()->test_to_run_count() == 0 ? 100 : status;
}
