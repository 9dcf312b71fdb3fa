# Installs the build into an empty PREFIX and checks what arrives: the
# program, which runs from there, and (with MAN_PAGE) the man page with
# every command and the exit codes.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE code OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${log}")
endif()
execute_process(COMMAND "${PREFIX}/bin/pachisim" --version OUTPUT_VARIABLE version RESULT_VARIABLE code)
if(NOT code EQUAL 0 OR NOT version MATCHES "^pachisim [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "the installed program says '${version}' (exit code ${code})")
endif()
if(MAN_PAGE)
  set(page "${PREFIX}/share/man/man1/pachisim.1")
  if(NOT EXISTS "${page}")
    message(FATAL_ERROR "no man page at ${page}")
  endif()
  file(READ "${page}" text)
  foreach(piece ".SH SYNOPSIS" ".SS \"pachisim run\"" ".SS \"pachisim days\"" ".SS \"pachisim sweep\""
      ".SH \"EXIT STATUS\"" "--spin-rate")
    string(FIND "${text}" "${piece}" at)
    if(at LESS 0)
      message(FATAL_ERROR "the man page lacks '${piece}'")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE "${PREFIX}")
