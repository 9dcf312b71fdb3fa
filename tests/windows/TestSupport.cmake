# Test support of the Windows cross build: GoogleTest built from source for
# the target (there is no mingw package of it), and Wine as the emulator
# that runs the test programs, in a Wine prefix of the build tree.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestFromSource.cmake)

# Console test programs get a prefix of their own: one that never sees a
# display, apart from the one the window tests drive (tests/windows).
set(PACHISIM_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PACHISIM_WINE_RUN} ${CMAKE_BINARY_DIR}/wineprefix-console)
