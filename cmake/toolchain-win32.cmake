# i686 Windows with MinGW-w64: what ships beside the vendor's 32-bit DLL.
# This kernel runs no 32-bit code: the programs run under the 32-bit wine
# of scripts/wine32.sh, in a chroot that a session of it has entered.
set(ZORV_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
get_filename_component(_zorv_wine32_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine32.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_zorv_wine32_script} run)
