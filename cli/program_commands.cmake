# program_commands(PROGRAM OUT): the names of the commands that the program
# lists in its help (the lines indented by two after "Commands:"), in that order,
# so that what is made from the help (the man page) and what checks it
# follow every command the program registers.
cmake_policy(VERSION 3.25)
function(program_commands program out)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env LC_ALL=C LANG=C "${program}" --help
    OUTPUT_VARIABLE help RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${program} --help failed with ${code}")
  endif()
  string(FIND "${help}" "\nCommands:\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "${program} --help lists no commands")
  endif()
  string(SUBSTRING "${help}" ${at} -1 help)
  string(REPLACE "\n" ";" lines "${help}")
  list(REMOVE_AT lines 0 1)
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^   ")  # a description wrapped onto the next line
      continue()
    endif()
    if(NOT line MATCHES "^  ([a-z]+)")
      break()
    endif()
    if(NOT CMAKE_MATCH_1 STREQUAL "help")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()
