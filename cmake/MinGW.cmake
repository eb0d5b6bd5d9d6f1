# Shared part of the MinGW-w64 toolchain files. The including file sets
# ZORV_MINGW_TRIPLET (x86_64-w64-mingw32 or i686-w64-mingw32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)
if(ZORV_MINGW_TRIPLET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()

# The posix thread model: std::thread and std::mutex without extra code.
set(CMAKE_C_COMPILER ${ZORV_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORV_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORV_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${ZORV_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ZORV_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${ZORV_MINGW_TRIPLET}-objdump CACHE FILEPATH "")
set(CMAKE_STRIP ${ZORV_MINGW_TRIPLET}-strip CACHE FILEPATH "")

# Cross-built dependencies (GoogleTest, Asio, CLI11, nlohmann/json) live
# in a prefix of our own, made by scripts/win-deps.sh; nothing from
# /usr/include may reach the cross compiler.
get_filename_component(_zorv_root ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)
set(ZORV_WIN_DEPS ${_zorv_root}/build/deps/${ZORV_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${ZORV_MINGW_TRIPLET} ${ZORV_WIN_DEPS})
set(CMAKE_PREFIX_PATH ${ZORV_WIN_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 7 and later; Asio warns (an error under -Werror) without it.
add_compile_definitions(_WIN32_WINNT=0x0601 WINVER=0x0601)

# No MinGW runtime DLL next to any program: every exe and DLL carries its
# C and C++ runtime and imports only Windows' own DLLs. Sections start on
# page boundaries in the file too, so a loader can map an image straight
# from its file; wine otherwise copies the whole image into private memory
# of each process (about 1 MB more per program started).
set(_zorv_link "-static -static-libgcc -static-libstdc++ -Wl,--file-alignment,4096")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_zorv_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_zorv_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_zorv_link}")
