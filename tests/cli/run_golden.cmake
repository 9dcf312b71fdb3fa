# Runs PROGRAM with ARGS, then compares its stdout with EXPECTED and its
# exit code with EXPECTED_CODE.
get_filename_component(dir "${ACTUAL}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
execute_process(COMMAND "${PROGRAM}" ${ARGS}
  OUTPUT_FILE "${ACTUAL}"
  ERROR_VARIABLE stderr
  RESULT_VARIABLE code)
if(NOT code EQUAL EXPECTED_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED_CODE}; stderr: ${stderr}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${ACTUAL}" RESULT_VARIABLE differ)
if(differ)
  file(READ "${ACTUAL}" actual)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
