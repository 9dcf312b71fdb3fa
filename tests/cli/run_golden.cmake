# Runs PROGRAM with ARGS in the C locale (so that the texts are English
# unless ARGS ask for a language, whatever the developer's locale), then
# compares its stdout with EXPECTED, its stderr with EXPECTED_ERR when that
# file exists (else stderr is not compared), and its exit code with
# EXPECTED_CODE.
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
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${ACTUAL}" RESULT_VARIABLE differ)
if(differ)
  file(READ "${ACTUAL}" actual)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
if(EXISTS "${EXPECTED_ERR}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED_ERR}" "${ACTUAL}.err" RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "stderr differs from ${EXPECTED_ERR}:\n${stderr}")
  endif()
endif()
