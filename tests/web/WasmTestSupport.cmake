# Test support of the web preset: GoogleTest built from source with
# emscripten, and test programs that node runs. Each program carries its
# module inside its script (node's loader cannot fetch a file path), and its
# exit code is main's.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
include(${PROJECT_SOURCE_DIR}/cmake/GoogleTestFromSource.cmake)
string(APPEND CMAKE_EXE_LINKER_FLAGS
  " -sSINGLE_FILE=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1 -sNODERAWFS=1")
