// What the fuzz targets share: splitting one input into texts, and
// reporting a broken property with the input that broke it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace pachisim::fuzz {

// The input as text; every byte is kept.
inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The pieces of `input` between NUL bytes; an empty input has no pieces.
inline std::vector<std::string> splitAtNul(std::string_view input) {
    std::vector<std::string> pieces;
    if (input.empty()) return pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t nul = input.find('\0', start);
        pieces.emplace_back(input.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
        if (nul == std::string_view::npos) break;
        start = nul + 1;
    }
    return pieces;
}

// `text` with every byte outside printable ASCII as \xNN, for reports.
inline std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
            out += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
            out += buffer;
        }
    }
    return out;
}

// Reports a broken property and aborts, so that the fuzzer keeps the input.
[[noreturn]] inline void fail(std::string_view what, std::string_view input) {
    std::fprintf(stderr, "property broken: %.*s\ninput: \"%s\"\n", static_cast<int>(what.size()), what.data(),
                 escaped(input).c_str());
    std::abort();
}

// FNV-1a of the input: a seed that is a function of the input alone.
inline std::uint32_t inputHash(std::string_view input) {
    std::uint32_t hash = 2166136261u;
    for (const char c : input) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash;
}

}  // namespace pachisim::fuzz
