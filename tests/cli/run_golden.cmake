# Runs PROGRAM with ARGS in the C locale (so that the texts are English
# unless ARGS ask for a language, whatever the developer's locale), then
# compares its stdout with EXPECTED, its stderr with EXPECTED_ERR when that
# file exists (else stderr is not compared), and its exit code with
# EXPECTED_CODE. A mismatch shows a unified diff. With the environment
# variable PACHISIM_UPDATE_GOLDEN=1 a mismatching output is written over
# the golden file instead (review the diff before committing it).
get_filename_component(dir "${ACTUAL}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C LC_MESSAGES=C LANG=C "${PROGRAM}" ${ARGS}
  OUTPUT_FILE "${ACTUAL}"
  ERROR_FILE "${ACTUAL}.err"
  RESULT_VARIABLE code)
file(READ "${ACTUAL}.err" stderr)
if(NOT code EQUAL EXPECTED_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED_CODE}; stderr: ${stderr}")
endif()

set(update "$ENV{PACHISIM_UPDATE_GOLDEN}")
find_program(DIFF diff)

# Compares `actual` with the golden file `expected`: rewrites it when asked
# to, otherwise fails with the difference.
function(compare_with_golden expected actual what)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}" RESULT_VARIABLE differ)
  if(NOT differ)
    return()
  endif()
  if(update STREQUAL "1")
    file(COPY_FILE "${actual}" "${expected}")
    message(STATUS "rewrote ${expected}")
    return()
  endif()
  # The difference goes to standard output as it is (a message would wrap it).
  if(DIFF)
    execute_process(COMMAND "${DIFF}" -u --label "${expected}" --label "${what}" "${expected}" "${actual}")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E cat "${actual}")
  endif()
  message(FATAL_ERROR "${what} differs from ${expected} (PACHISIM_UPDATE_GOLDEN=1 rewrites it)")
endfunction()

compare_with_golden("${EXPECTED}" "${ACTUAL}" "output")
if(EXISTS "${EXPECTED_ERR}")
  compare_with_golden("${EXPECTED_ERR}" "${ACTUAL}.err" "stderr")
endif()
