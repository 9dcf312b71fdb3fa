# The WebAssembly build's stand-ins for what libc++ 13 lacks (libcxx13.hpp):
# the header goes into every source, its functions come with pachisim::flags.
# Dragonbox's header comes from the build machine (libdragonbox-dev).
file(GLOB pachisim_dragonbox_dirs /usr/include/dragonbox-*/dragonbox)
list(SORT pachisim_dragonbox_dirs)
list(POP_BACK pachisim_dragonbox_dirs pachisim_dragonbox_dir)
if(NOT pachisim_dragonbox_dir)
  message(FATAL_ERROR "Dragonbox headers not found: install libdragonbox-dev (scripts/install-deps)")
endif()
set(pachisim_dragonbox_root ${CMAKE_BINARY_DIR}/host-headers/dragonbox)
if(NOT EXISTS ${pachisim_dragonbox_root}/dragonbox)
  file(MAKE_DIRECTORY ${pachisim_dragonbox_root})
  file(CREATE_LINK ${pachisim_dragonbox_dir} ${pachisim_dragonbox_root}/dragonbox SYMBOLIC)
endif()

add_library(pachisim_libcxx_compat STATIC ${CMAKE_CURRENT_LIST_DIR}/to_chars.cpp)
target_include_directories(pachisim_libcxx_compat SYSTEM PRIVATE ${pachisim_dragonbox_root})
target_compile_options(pachisim_libcxx_compat PRIVATE -Wall -Wextra -ffp-contract=off -fno-fast-math)
target_compile_options(pachisim_flags INTERFACE "SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/libcxx13.hpp")
target_link_libraries(pachisim_flags INTERFACE pachisim_libcxx_compat)
