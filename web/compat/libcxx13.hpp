// What libc++ 13, the standard library of Debian's emscripten 3.1.6, lacks
// of C++20 and the project uses: std::bit_cast, and std::to_chars for
// doubles (shortest, and fixed with a precision), which the tests compare
// against. Included into every source of the WebAssembly build
// (web/compat/compat.cmake); a later libc++ that has them turns this off.
// The results are those of the other standard libraries: to_chars.cpp says
// how, and a test compares them with libstdc++.
#pragma once

#include <charconv>
#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
// The builtin is what the other standard libraries implement it with.
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {
// The shortest text that reads back as `value`, fixed or scientific,
// whichever is shorter (fixed on a tie).
to_chars_result to_chars(char* first, char* last, double value);
// `value` in `format` with `precision` digits after the point, correctly rounded.
to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision);
}  // namespace std
#endif
