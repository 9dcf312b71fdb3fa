// Compiled into every Windows test program: as the program starts, before
// main, it creates the empty file that PACHISIM_START_MARKER names (if set).
// scripts/wine-run --start-marker tells by this file a program that failed
// from a launch that never reached it, and launches only the latter again.

#include <windows.h>

namespace {

struct StartMarker {
    StartMarker() {
        wchar_t path[MAX_PATH * 4];
        const DWORD length = GetEnvironmentVariableW(L"PACHISIM_START_MARKER", path, sizeof path / sizeof path[0]);
        if (length == 0 || length >= sizeof path / sizeof path[0]) return;
        const HANDLE file =
            CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
};

const StartMarker startMarker;

}  // namespace
