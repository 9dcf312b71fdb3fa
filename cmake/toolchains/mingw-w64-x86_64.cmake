# Cross-build for 64-bit Windows with Debian's mingw-w64 toolchain, posix
# thread model throughout (GoogleTest needs std::mutex). Executables link
# libgcc, libstdc++ and winpthreads statically, so they need no DLL beyond
# those of Windows itself. Test programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PACHISIM_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PACHISIM_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PACHISIM_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PACHISIM_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${PACHISIM_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(PACHISIM_WINE wine)
  if(PACHISIM_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${PACHISIM_WINE})
  endif()
endif()
