# i686 Windows with MinGW-w64: what ships beside the vendor's 32-bit DLL.
# This kernel cannot run 32-bit programs, so nothing built here is run.
set(ZORV_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
