// UTF-8 converted to the locale's codeset on its way out.

#include "codeset.hpp"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "pachisim/render/escape.hpp"

namespace pachisim::cli {
namespace {

// The name iconv knows the codeset by, upper case, without '-' and '_'.
std::string folded(std::string_view name) {
    std::string out;
    for (const char c : name)
        if (c != '-' && c != '_') out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return out;
}

constexpr std::size_t kChunk = 16 * 1024;

}  // namespace

std::string legacyCodesetOfEnvironment() {
    const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return {};  // an unknown locale: its texts as they are
    // Through uselocale for this thread alone: nl_langinfo_l answers for the
    // C locale in a statically linked program.
    const locale_t previous = ::uselocale(locale);
    const std::string codeset = ::nl_langinfo(CODESET);
    ::uselocale(previous);
    ::freelocale(locale);
    const std::string name = folded(codeset);
    if (name.empty() || name == "UTF8" || name == "ANSIX3.41968" || name == "ASCII" || name == "USASCII") return {};
    return codeset;
}

CodesetOutput::CodesetOutput(std::streambuf& target, const std::string& codeset)
    : OutputBuffer(kChunk), target_(target), converter_(::iconv_open((codeset + "//TRANSLIT").c_str(), "UTF-8")),
      converted_(kChunk * 4) {}

CodesetOutput::~CodesetOutput() {
    flush(true);
    if (converts()) ::iconv_close(converter_);
}

int CodesetOutput::sync() {
    if (OutputBuffer::sync() != 0) return -1;
    return target_.pubsync() == 0 ? 0 : -1;
}

std::optional<std::size_t> CodesetOutput::pass(char* data, std::size_t size, bool whole) {
    if (!converts()) {
        // No converter (an unknown codeset): the text as it is.
        if (target_.sputn(data, static_cast<std::streamsize>(size)) != static_cast<std::streamsize>(size))
            return std::nullopt;
        return size;
    }
    char* in = data;
    std::size_t inLeft = size;
    while (inLeft > 0) {
        char* out = converted_.data();
        std::size_t outLeft = converted_.size();
        const std::size_t result = ::iconv(converter_, &in, &inLeft, &out, &outLeft);
        const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
        const auto made = static_cast<std::streamsize>(converted_.size() - outLeft);
        if (made > 0 && target_.sputn(converted_.data(), made) != made) return std::nullopt;
        if (error == E2BIG) continue;
        if (error == EINVAL && !whole) break;  // a character cut off: wait for the rest
        if (error == EILSEQ || error == EINVAL) {
            // A byte that is not UTF-8, or a character the codeset cannot hold at all.
            char32_t c = 0;
            const std::size_t length =
                std::max<std::size_t>(1, render::utf8SequenceAt(std::string_view(in, inLeft), 0, c));
            in += length;
            inLeft -= length;
            if (target_.sputc('?') == traits_type::eof()) return std::nullopt;
            continue;
        }
        if (error != 0) break;
    }
    return whole ? size : static_cast<std::size_t>(in - data);
}

}  // namespace pachisim::cli
