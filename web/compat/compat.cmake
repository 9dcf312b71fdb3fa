# The WebAssembly build's stand-ins for what libc++ 13 lacks (libcxx13.hpp):
# the header goes into every source, its functions come with pachisim::flags.
# fmt's headers come from the build machine (libfmt-dev).
add_library(pachisim_libcxx_compat STATIC ${CMAKE_CURRENT_LIST_DIR}/to_chars.cpp)
pachisim_host_headers(pachisim_libcxx_compat fmt)
target_compile_options(pachisim_libcxx_compat PRIVATE -Wall -Wextra -ffp-contract=off -fno-fast-math)
target_compile_options(pachisim_flags INTERFACE "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/libcxx13.hpp")
target_link_libraries(pachisim_flags INTERFACE pachisim_libcxx_compat)
