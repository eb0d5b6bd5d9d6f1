# x86_64 Windows with MinGW-w64. Programs run under the host's wine64.
set(ZORV_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
# Through scripts/wine.sh, which holds wine's path and settings.
get_filename_component(_zorv_wine_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_zorv_wine_script} run)
