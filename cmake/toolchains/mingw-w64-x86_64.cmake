# Cross compilation for 64-bit Windows with Debian's mingw-w64 compilers.
# The node programs then build against the system's own <windows.h> and
# Winsock; the POSIX layer is left out (platforms/win32/CMakeLists.txt).
#
# The POSIX-threads flavour of the compilers is used: its C++ runtime has the
# complete threading support library. The runtime libraries are linked
# statically, so the programs need no DLL from the toolchain on the target.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(FENNIC_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FENNIC_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FENNIC_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${FENNIC_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${FENNIC_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
