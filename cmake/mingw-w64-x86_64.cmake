# Cross-compiling for 64-bit Windows with Debian's mingw-w64, in its posix-threads flavour
# (std::thread and std::this_thread need it). Used by ./setup.sh windows:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DVORLEK_QT=OFF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers for Windows only, never the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns of overlapping copies inside std::string's operator+ where there are none (its
# bug 105329); Debian's mingw-w64 is GCC 12.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")

# The programs carry the compiler's runtime in themselves: a .exe runs alone, with no DLL of
# mingw's beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the programs under Wine where it is installed (Debian's wine64 keeps its loader
# out of PATH).
find_program(VORLEK_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(VORLEK_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VORLEK_WINE})
endif()
