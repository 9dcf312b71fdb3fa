// The man page's exit statuses from the table of exit codes.

#include "exit_status.hpp"

#include <string_view>

#include "exit_codes.hpp"
#include "wrap.hpp"

namespace pachisim::cli {
namespace {

constexpr std::size_t kJapaneseColumns = 66;

// Text as roff shows it: backslashes escaped, no line read as a request.
std::string roffText(std::string_view text) {
    std::string out;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\')
            out += "\\e";
        else
            out += c;
        lineStart = c == '\n';
    }
    return out;
}

std::string paragraph(render::Language language, const ExitCode& exit) {
    std::string text(render::message(language, exit.manKey));
    if (language == render::Language::Japanese) text = wrapText(text, kJapaneseColumns);
    text = roffText(text);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::string out = ".TP\n.B " + std::to_string(exit.code) + "\n";
    if (text.find('\n') == std::string::npos) return out + text + "\n";
    return out + ".nf\n" + text + "\n.fi\n";
}

}  // namespace

std::string exitStatusSection(render::Language language) {
    std::string out = "[" + std::string(render::message(language, "man.exitStatus")) + "]\n";
    for (const ExitCode& exit : exitCodes) out += paragraph(language, exit);
    return out + paragraph(language, interruptedExit);
}

}  // namespace pachisim::cli
