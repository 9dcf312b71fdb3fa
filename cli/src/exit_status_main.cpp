// Prints the man page's section of exit statuses in a language ("en" or
// "ja"), for the build to include in the man pages.

#include <cstdio>
#include <string>

#include "exit_status.hpp"

int main(int argc, char** argv) {
    const auto language = argc == 2 ? pachisim::render::languageByName(argv[1]) : std::nullopt;
    if (!language) {
        std::fputs("usage: pachisim_exit_status en|ja\n", stderr);
        return 2;
    }
    const std::string section = pachisim::cli::exitStatusSection(*language);
    return std::fwrite(section.data(), 1, section.size(), stdout) == section.size() && std::fflush(stdout) == 0 ? 0 : 3;
}
