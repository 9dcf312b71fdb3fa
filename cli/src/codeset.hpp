// Text for a terminal whose locale is not UTF-8: what the program writes in
// UTF-8, converted on its way out to the locale's codeset (EUC-JP,
// Shift_JIS, ...) with iconv.
#pragma once

#include <iconv.h>

#include <streambuf>
#include <string>
#include <vector>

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
class CodesetOutput : public std::streambuf {
public:
    CodesetOutput(std::streambuf& target, const std::string& codeset);
    ~CodesetOutput() override;
    CodesetOutput(const CodesetOutput&) = delete;
    CodesetOutput& operator=(const CodesetOutput&) = delete;

    // Whether the converter for the codeset could be opened.
    bool converts() const { return converter_ != reinterpret_cast<iconv_t>(-1); }
    // Whether everything written so far reached the target.
    bool good() const { return good_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

private:
    // Converts what is pending, all of it if `whole` (else a character cut
    // off at the end waits for its next bytes).
    bool convert(bool whole);

    std::streambuf& target_;
    iconv_t converter_;
    std::string pending_;
    std::vector<char> converted_;
    bool good_ = true;
};

}  // namespace pachisim::cli
