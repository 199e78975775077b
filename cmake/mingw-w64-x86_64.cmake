# Cross-compiles Inkcast for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# flavour, whose libstdc++ has std::thread):
#   cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# libstdc++, libgcc and winpthread are linked into every executable, so that an .exe runs
# with no DLL beside it. The tests run under Wine in a prefix of their own (WinePrefix.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(INKCAST_MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${INKCAST_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${INKCAST_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${INKCAST_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${INKCAST_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
