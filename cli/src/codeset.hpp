// Text for a terminal whose locale is not UTF-8: what the program writes in
// UTF-8, converted on its way out to the locale's codeset (EUC-JP,
// Shift_JIS, ...) with iconv.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>
#include <vector>

#include "output_buffer.hpp"

namespace pachisim::cli {

// The codeset that the texts of the environment's locale (LC_ALL, LC_CTYPE,
// LANG) are written in, when it is neither UTF-8 nor plain ASCII (the C
// locale, whose texts stay UTF-8); empty otherwise. The program's own
// locale is not changed.
std::string legacyCodesetOfEnvironment();

// A stream buffer that converts the UTF-8 written to it into `codeset` and
// passes it on to `target`. A character the codeset lacks becomes the
// nearest the converter knows or '?'. A failure of `target` makes every
// later write fail too.
class CodesetOutput : public OutputBuffer {
public:
    CodesetOutput(std::streambuf& target, const std::string& codeset);
    ~CodesetOutput() override;

    // Whether the converter for the codeset could be opened.
    bool converts() const { return converter_ != reinterpret_cast<iconv_t>(-1); }

protected:
    // Converts the bytes and passes them on; unless `whole`, a character cut
    // off at the end waits for its next bytes.
    std::optional<std::size_t> pass(char* data, std::size_t size, bool whole) override;
    int sync() override;

private:
    std::streambuf& target_;
    iconv_t converter_;
    std::vector<char> converted_;
};

}  // namespace pachisim::cli
