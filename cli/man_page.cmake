# Makes the man page pachisim.1 from the program's help with help2man:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DOUTPUT=... -P man_page.cmake
# help2man turns `pachisim --help` and `--version` into the synopsis and
# options; the help of each command and the exit codes go in as sections of
# their own.

# Text as roff shows it verbatim: backslashes escaped, no line read as a request.
function(roff_verbatim text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The help holds Japanese, in UTF-8; the C locale makes it the English help.
set(ENV{LC_ALL} C.UTF-8)

include(${CMAKE_CURRENT_LIST_DIR}/program_commands.cmake)
program_commands("${PROGRAM}" commands)

set(sections "[COMMANDS]\n")
foreach(command IN LISTS commands)
  execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "pachisim ${command} --help failed with ${code}")
  endif()
  # The exit codes get a section of their own.
  string(REGEX REPLACE "\nExit codes:.*" "\n" help "${help}")
  roff_verbatim("${help}" help)
  string(APPEND sections ".SS \"pachisim ${command}\"\n.nf\n${help}.fi\n")
endforeach()

string(APPEND sections "[EXIT STATUS]
.TP
.B 0
done
.TP
.B 1
a condition broke its rule; the rule's message is on standard error and nothing is on standard output
.TP
.B 2
a usage error: an unknown option, a missing or bad value, a sweep over its limits, or a plot file
that cannot be written, found before any work
.TP
.B 3
output that could not be written: standard output (a full disk, a closed or failing descriptor), or
a plot file once the work is done; the reason is on standard error
.TP
.B 130
(as the shell shows it) interrupted with Ctrl-C while a progress bar showed
[SEE ALSO]
README.md of pachisim, which explains every figure and statistic.
")
get_filename_component(dir "${OUTPUT}" DIRECTORY)
set(include "${dir}/pachisim.h2m")
file(WRITE "${include}" "${sections}")

execute_process(
  COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --locale=C.UTF-8
    "--name=play a pachinko machine day by day and see what a player can expect"
    "--include=${include}" "--output=${OUTPUT}" "${PROGRAM}"
  RESULT_VARIABLE code ERROR_VARIABLE error)
if(NOT code EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "help2man failed: ${error}")
endif()
