# Makes a man page of pachisim from the program's help with help2man:
#   cmake -DHELP2MAN=... -DPROGRAM=... -DEXIT_STATUS=... -DOUTPUT=... [-DLANGUAGE=ja] -P man_page.cmake
# English (the default): help2man turns `pachisim --help` and `--version`
# into the synopsis and options; the help of each command and the exit codes
# go in as sections of their own (the exit codes printed by EXIT_STATUS from
# the program's table of them). Japanese (LANGUAGE=ja, installed as
# man/ja/man1/pachisim.1 for `man -L ja pachisim`): the same from the
# Japanese help, every section kept as the help lays it out, since roff
# cannot break lines of Japanese.
# The help is wrapped to 72 columns, so that with the page's indent of 7
# every line fits a terminal of 80.

# Text as roff shows it verbatim: backslashes escaped, no line read as a request.
function(roff_verbatim text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(NOT DEFINED LANGUAGE)
  set(LANGUAGE en)
endif()
# The texts are UTF-8; help2man reads the help in the C.UTF-8 locale (the
# Japanese locale need not be installed), and for Japanese it runs the
# program through a script that adds --lang=ja.
set(locale C.UTF-8)
set(ENV{LC_ALL} ${locale})
set(ENV{COLUMNS} 72)
set(program "${PROGRAM}")
if(LANGUAGE STREQUAL "ja")
  # Named pachisim, as help2man names the page after the program.
  get_filename_component(dir "${OUTPUT}" DIRECTORY)
  set(program "${dir}/lang-ja/pachisim")
  file(WRITE "${program}" "#!/bin/sh\nexec '${PROGRAM}' --lang=ja \"$@\"\n")
  file(CHMOD "${program}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/program_commands.cmake)
program_commands("${PROGRAM}" commands)

function(help_of out)
  execute_process(COMMAND "${program}" ${ARGN} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "pachisim ${ARGN} --help failed with ${code}")
  endif()
  set(${out} "${help}" PARENT_SCOPE)
endfunction()

if(LANGUAGE STREQUAL "ja")
  set(exit_codes "終了コード")
  set(name "パチンコ台を1日ずつ打ち、期待できる結果を示す")
  help_of(top)
  string(REGEX REPLACE "\n終了コード：.*" "\n" top "${top}")
  roff_verbatim("${top}" top)
  # help2man garbles a --name that is not ASCII: the NAME section instead.
  set(sections "[NAME]\npachisim \\- ${name}\n[=DESCRIPTION]\n.nf\n${top}.fi\n[コマンド]\n")
else()
  set(name "play a pachinko machine day by day and see what a player can expect")
  set(exit_codes "Exit codes")
  set(sections "[COMMANDS]\n")
endif()

foreach(command IN LISTS commands)
  help_of(help ${command})
  # The exit codes get a section of their own.
  string(REGEX REPLACE "\n${exit_codes}[：:].*" "\n" help "${help}")
  roff_verbatim("${help}" help)
  string(APPEND sections ".SS \"pachisim ${command}\"\n.nf\n${help}.fi\n")
endforeach()

# The exit statuses, from the program's table of exit codes.
execute_process(COMMAND "${EXIT_STATUS}" ${LANGUAGE} OUTPUT_VARIABLE exit_status RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "${EXIT_STATUS} ${LANGUAGE} failed with ${code}")
endif()
string(APPEND sections "${exit_status}")
if(LANGUAGE STREQUAL "ja")
  string(APPEND sections "[関連項目]
.nf
プログラムとともにインストールされる README.ja.md（英語は README.md）：
PREFIX/share/doc/pachisim/ にあり、すべての数値と統計を説明しています。
.fi
")
else()
  string(APPEND sections "[SEE ALSO]
README.md (and README.ja.md in Japanese), installed with the program in
PREFIX/share/doc/pachisim/: it explains every figure and statistic.
")
endif()
set(include "${OUTPUT}.h2m")
file(WRITE "${include}" "${sections}")

set(name_option)
if(NOT LANGUAGE STREQUAL "ja")
  set(name_option "--name=${name}")
endif()
execute_process(
  COMMAND "${HELP2MAN}" --no-info --no-discard-stderr --locale=${locale}
    ${name_option} "--include=${include}" "--output=${OUTPUT}" "${program}"
  RESULT_VARIABLE code ERROR_VARIABLE error)
if(NOT code EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "help2man failed: ${error}")
endif()
