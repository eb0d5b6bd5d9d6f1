# x86_64 Windows with MinGW-w64. Programs run under wine64 here, so this
# build carries the Windows tests.
set(ZORV_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
