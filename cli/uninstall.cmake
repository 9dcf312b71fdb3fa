# Removes what `cmake --install` put under PREFIX (the program, its man
# pages, its documentation) and the directories of pachisim's own that are
# left empty:
#   cmake -DPREFIX=... -P uninstall.cmake
# The install check installs into an empty prefix and runs this, which must
# leave nothing behind, so this list follows the install rules.
if(NOT PREFIX)
  message(FATAL_ERROR "uninstall.cmake needs -DPREFIX=...")
endif()
include(GNUInstallDirs)
set(files
  "${CMAKE_INSTALL_BINDIR}/pachisim"
  "${CMAKE_INSTALL_MANDIR}/man1/pachisim.1"
  "${CMAKE_INSTALL_MANDIR}/ja/man1/pachisim.1"
  "${CMAKE_INSTALL_DATAROOTDIR}/doc/pachisim/README.md"
  "${CMAKE_INSTALL_DATAROOTDIR}/doc/pachisim/README.ja.md")
set(removed 0)
foreach(file IN LISTS files)
  if(EXISTS "${PREFIX}/${file}" OR IS_SYMLINK "${PREFIX}/${file}")
    file(REMOVE "${PREFIX}/${file}")
    message(STATUS "removed ${PREFIX}/${file}")
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
# The documentation's directory is pachisim's alone.
if(IS_DIRECTORY "${PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/pachisim")
  file(GLOB left "${PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/pachisim/*")
  if(NOT left)
    file(REMOVE_RECURSE "${PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/doc/pachisim")
  endif()
endif()
if(removed EQUAL 0)
  message(STATUS "nothing of pachisim was installed under ${PREFIX}")
endif()
