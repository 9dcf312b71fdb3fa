# Test support of the Windows cross build: GoogleTest built from source for
# the target (there is no mingw package of it), and Wine as the emulator
# that runs the test programs, in a Wine prefix of the build tree.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestFromSource.cmake)

# Every test program writes a start marker first thing (start_marker.cpp),
# by which wine-run tells a test that failed from a launch that never reached
# the program, the one it launches again.
target_sources(gtest_main INTERFACE ${CMAKE_CURRENT_LIST_DIR}/start_marker.cpp)

# Console test programs get a prefix of their own: one that never sees a
# display, apart from the one the window tests drive (tests/windows).
set(PACHISIM_WINE_RUN ${PROJECT_SOURCE_DIR}/scripts/wine-run)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PACHISIM_WINE_RUN} --start-marker ${CMAKE_BINARY_DIR}/wineprefix-console)
