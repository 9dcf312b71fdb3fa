// pachisim: the command-line program.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli.hpp"
#include "codeset.hpp"
#include "options.hpp"
#include "output_file.hpp"
#include "wrap.hpp"

namespace {

int runMain(int argc, char** argv) {
    using namespace pachisim::cli;
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorOutput standardOutput(STDOUT_FILENO);
    std::ostream out(&standardOutput);
    // A terminal that takes no escape sequences says so with TERM=dumb (or no TERM at all).
    const char* term = std::getenv("TERM");
    Surroundings surroundings;
    surroundings.plainTerminal = term == nullptr || *term == '\0' || std::string_view(term) == "dumb";
    surroundings.codeset = legacyCodesetOfEnvironment();
    surroundings.helpWidth = helpWidth();
    int code = runCli(args, out, std::cerr, ::isatty(STDERR_FILENO) == 1, std::nullopt, surroundings);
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

}  // namespace

int main(int argc, char** argv) {
    pachisim::cli::holdClosedStandardDescriptors();
    try {
        return runMain(argc, argv);
    } catch (const std::bad_alloc&) {
        // Before runCli could say it in the language of the output.
        constexpr char message[] = "pachisim: not enough memory to go on\n";
        static_cast<void>(::write(STDERR_FILENO, message, sizeof message - 1));
        return pachisim::cli::kExitResource;
    }
}
