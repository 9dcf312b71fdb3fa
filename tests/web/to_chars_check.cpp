// Writes std::to_chars of many doubles, shortest and fixed with 0 to 4
// decimals, into the file it is given: built natively and for WebAssembly,
// so that a test can compare the stand-in for libc++ 13 (web/compat) with
// libstdc++ line for line. (A file, since node may end a WebAssembly program
// before its standard output is written out.)
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

std::FILE* out = nullptr;

void print(double v, int decimals) {
    char buffer[512];
    auto shortest = std::to_chars(buffer, buffer + sizeof buffer, v);
    *shortest.ptr = '\0';
    std::fprintf(out, "%s", buffer);
    if (std::fabs(v) < 1e30) {
        auto fixed = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
        *fixed.ptr = '\0';
        std::fprintf(out, " %s", buffer);
    }
    std::fprintf(out, "\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (out = std::fopen(argv[1], "w")) == nullptr) {
        std::fprintf(stderr, "usage: web_to_chars_check OUTPUT\n");
        return 2;
    }
    // Edges: zeros, the smallest subnormal, the largest double, powers of
    // ten at the switch between the layouts, ties of the fixed rounding,
    // whole numbers beyond 2^53.
    for (const double v : {0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308, 1e22, 1e21,
                           1e-5, 1e-4, 0.001, 123456789012345678.0, 0.1, 100.0, 1e15, 1e16, 1e17, 2.5, 0.125,
                           0.375, 1e23, 9007199254740993.0, 17.735, -1229.8, 0.5, 1.5}) {
        for (int decimals = 0; decimals <= 4; ++decimals) print(v, decimals);
    }
    // Random bit patterns, values near 1, and amounts with two decimals.
    std::mt19937_64 random(42);
    for (int i = 0; i < 300000; ++i) {
        std::uint64_t bits = random();
        if (i % 3 == 1) {
            bits = (bits & 0x800fffffffffffffull) | (static_cast<std::uint64_t>(1023 + static_cast<int>(random() % 80) - 40) << 52);
        } else if (i % 3 == 2) {
            const double amount = static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) / 100.0;
            std::memcpy(&bits, &amount, sizeof bits);
        }
        double v;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isnan(v)) print(v, i % 5);
    }
    return std::fclose(out) == 0 ? 0 : 1;
}
