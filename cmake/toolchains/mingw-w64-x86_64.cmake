# Cross-building for 64-bit Windows with Debian's MinGW-w64 compilers
# (g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread
# and std::mutex need), testing under Wine.
#
#   cmake -S . -B build/windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
#     -DLIMER_BUILD_APP=OFF -DLIMER_HIDAPI_SOURCE_DIR=<unpacked hidapi source>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(LIMER_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${LIMER_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${LIMER_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${LIMER_MINGW_TRIPLET}-windres)

# Libraries and headers come from the MinGW tree only, never from the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${LIMER_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each .exe carries the C++ runtime and winpthreads inside, so limerctl.exe
# runs on its own, without MinGW's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine runs the test programs: a prefix of its own in the build tree, no
# debug channels, no display (DISPLAY is dropped so nothing opens a window),
# and no offer to install Mono or Gecko, which nothing here uses.
find_program(LIMER_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(LIMER_WINE)
  if(NOT LIMER_WINEPREFIX)
    set(LIMER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
  endif()
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env -u DISPLAY WINEDEBUG=-all WINEPREFIX=${LIMER_WINEPREFIX} "WINEDLLOVERRIDES=mscoree,mshtml="
      ${LIMER_WINE})
endif()
