// Emscripten 3.1.6 ships libc++ 13, which has no std::bit_cast. Its builtin
// is what the other standard libraries implement std::bit_cast with, so the
// WebAssembly build gets the same function from it. Included into every
// source of that build by cmake/CompilerFlags.cmake.
#pragma once

#include <version>

#if !defined(__cpp_lib_bit_cast)
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
