# Flags every pachisim target gets through the interface target
# pachisim::flags. Results must be bit-exact in every build: no contraction
# into fused multiply-adds, no fast math, SSE2 arithmetic on x86.
add_library(pachisim_flags INTERFACE)
add_library(pachisim::flags ALIAS pachisim_flags)

target_compile_options(pachisim_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
  -ffp-contract=off -fno-fast-math)

# Emscripten's toolchain reports an x86 processor; em++ takes no x86 flags.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$" AND NOT EMSCRIPTEN)
  target_compile_options(pachisim_flags INTERFACE -msse2 -mfpmath=sse)
endif()

option(PACHISIM_WERROR "Treat warnings as errors" OFF)
if(PACHISIM_WERROR)
  target_compile_options(pachisim_flags INTERFACE -Werror)
endif()

# GCC 12 at -O2 and above warns falsely about std::string's operator+ with
# a literal on the left (GCC bug 105329, -Wrestrict inside char_traits).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(pachisim_flags INTERFACE -Wno-restrict)
endif()

# The WebAssembly build is optimised across its sources at the link (LTO):
# the page's first download is mostly the engine module, and the linker
# drops what no export reaches and inlines across the layers (the module
# is some 10 % smaller and no slower). No source uses typeid or
# dynamic_cast, so neither is type information linked in. Each function
# keeps the optimisation of its own source (-O3 or -Os) and
# -ffp-contract=off, so the figures stay bit for bit those of every build.
if(EMSCRIPTEN)
  target_compile_options(pachisim_flags INTERFACE -flto -fno-rtti)
  target_link_options(pachisim_flags INTERFACE -flto)
endif()
