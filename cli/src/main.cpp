// pachisim: the command-line program.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "output_file.hpp"
#include "wrap.hpp"

int main(int argc, char** argv) {
    using namespace pachisim::cli;
    holdClosedStandardDescriptors();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    int code = runCli(args, out, std::cerr, ::isatty(STDERR_FILENO) == 1, std::nullopt, helpWidth());
    // runCli has reported a failed write already; the close can fail on its own.
    const bool reported = !out;
    if (!standardOutput.close() && !reported) {
        const pachisim::render::Language language = languageOf(args);
        std::cerr << "pachisim: "
                  << pachisim::render::message(language, "error.cannotWriteOutput",
                                               {errorText(standardOutput.error(), language)})
                  << '\n';
        code = kExitWriteFailed;
    }
    return code;
}
