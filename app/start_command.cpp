// The one command of the program.

#include "start_command.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "front_end.hpp"
#include "pachisim/fields.hpp"
#include "pachisim/simulation.hpp"

namespace pachisim::app {
namespace {

// Window texts are wchar_t (UTF-16 on Windows); the front end's pure code
// speaks char16_t. These copy unit by unit.
std::u16string toU16(std::wstring_view text) { return {text.begin(), text.end()}; }
std::wstring toWide(std::u16string_view text) { return {text.begin(), text.end()}; }

}  // namespace

ParameterTexts readParameterTexts(const std::array<HWND, 8>& inputFields) {
    std::array<std::u16string, 8> fields;
    for (std::size_t i = 0; i < inputFields.size(); ++i) {
        // Zeroed afresh for each field, so a read that copies nothing yields an empty text and not
        // the previous field's.
        wchar_t buffer[kFieldTextLimit + 1] = {};
        GetWindowTextW(inputFields[i], buffer, kFieldTextLimit);
        // The conversion to a view stops at the first NUL, so the unused rest of the buffer is
        // left out.
        fields[i] = toU16(buffer);
    }
    return parameterTextsFromFields(fields);
}

void showRunResults(const RunResults& results, const std::array<HWND, 6>& resultFields) {
    const std::array<std::int32_t, 6> figures = figuresInOrder(results);
    for (std::size_t i = 0; i < resultFields.size(); ++i) {
        // The temporary wide string lives until the end of this statement, which keeps the pointer
        // valid throughout the call.
        SetWindowTextW(resultFields[i], toWide(formatFigure(figures[i])).c_str());
    }
}

LRESULT StartCommand(HWND owner, const FormControls& controls, RandomSource& source) {
    const RunParameters parameters = parseRunParameters(readParameterTexts(controls.inputFields));
    // A message ends the command before anything is drawn from the source or written, so the
    // figures of the previous run stay on display.
    if (const std::optional<std::string_view> message = validateRunParameters(parameters)) {
        MessageBoxW(owner, toWide(utf16FromUtf8(*message)).c_str(), L"メッセージ", MB_OK);
        return 0;
    }
    // The run finishes inside this call, on the thread that handles the button's message.
    showRunResults(runSimulation(parameters, source), controls.resultFields);
    return 0;
}

}  // namespace pachisim::app
