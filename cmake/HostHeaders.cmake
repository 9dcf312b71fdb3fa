# Header-only libraries from the build machine's Debian packages (JSON,
# number conversion, Boost.Math) for a cross build (mingw-w64, WebAssembly):
# pachisim_host_headers(TARGET DIR) lets TARGET include <DIR/...> from
# /usr/include through a folder of the build tree that holds only DIR, so
# that no other host header (the host's C library above all) is seen.
function(pachisim_host_headers target dir)
  set(root ${CMAKE_BINARY_DIR}/host-headers/${dir})
  if(NOT EXISTS ${root}/${dir})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK /usr/include/${dir} ${root}/${dir} SYMBOLIC)
  endif()
  target_include_directories(${target} SYSTEM PUBLIC ${root})
endfunction()
