# Debian's fast_float (libfast-float-dev): the one correctly rounded decimal
# to double conversion of every build, native, Windows and WebAssembly.
# Native builds use its CMake package. Cross builds search only their target
# root, so there the header-only library is found on the build machine and
# offered through a folder that holds nothing else: the target's compiler
# must not see the build machine's other headers.
find_package(FastFloat CONFIG QUIET)
if(NOT TARGET FastFloat::fast_float)
  find_path(PACHISIM_FAST_FLOAT_DIR fast_float/fast_float.h PATHS /usr/include /usr/local/include
    NO_CMAKE_FIND_ROOT_PATH)
  if(NOT PACHISIM_FAST_FLOAT_DIR)
    message(FATAL_ERROR "fast_float/fast_float.h not found: install libfast-float-dev (scripts/install-deps)")
  endif()
  set(pachisim_fast_float_include ${CMAKE_BINARY_DIR}/fast_float_include)
  file(MAKE_DIRECTORY ${pachisim_fast_float_include})
  file(CREATE_LINK ${PACHISIM_FAST_FLOAT_DIR}/fast_float ${pachisim_fast_float_include}/fast_float SYMBOLIC)
  add_library(FastFloat::fast_float INTERFACE IMPORTED)
  target_include_directories(FastFloat::fast_float SYSTEM INTERFACE ${pachisim_fast_float_include})
endif()
