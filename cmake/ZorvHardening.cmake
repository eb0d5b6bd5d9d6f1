# Hardened code for every target of the build, where the toolchain has it:
#   - a stack protector on functions with arrays or addresses taken
#     (-fstack-protector-strong; MinGW links its libssp statically);
#   - _FORTIFY_SOURCE=2 in optimised builds (glibc warns without
#     optimisation, which -Werror would make an error);
#   - Windows images: ASLR (dynamic base, with high-entropy addresses on
#     x86_64) and DEP (NX compatible), said even where the linker defaults
#     to them;
#   - ELF: position-independent executables, full RELRO (the GOT read-only
#     after start-up) and a stack that is not executable.
# cmake/CheckPe.cmake and cmake/CheckElf.cmake check what ships for them.
include(CheckLinkerFlag)
include(CheckPIESupported)

function(zorv_harden_compile flag var)
  check_linker_flag(CXX "${flag}" ${var})
  if(${var})
    add_compile_options(${flag})
    add_link_options(${flag})
  endif()
endfunction()

function(zorv_harden_link flag var)
  check_linker_flag(CXX "${flag}" ${var})
  if(${var})
    add_link_options(${flag})
  endif()
endfunction()

zorv_harden_compile(-fstack-protector-strong ZORV_HAS_STACK_PROTECTOR)
if(ZORV_HAS_STACK_PROTECTOR)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(WIN32)
    # The guard from the OS layer (src/platform/windows/StackGuard.cpp), not
    # libssp's, whose set-up loads cryptographic DLLs by name before main():
    # the linker takes it from the first library that has it.
    # (i686 names C symbols with one more underscore.)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      add_link_options(-Wl,--undefined=___stack_chk_guard)
    else()
      add_link_options(-Wl,--undefined=__stack_chk_guard)
    endif()
  endif()
endif()

if(WIN32)
  zorv_harden_link(-Wl,--dynamicbase ZORV_HAS_DYNAMICBASE)
  zorv_harden_link(-Wl,--nxcompat ZORV_HAS_NXCOMPAT)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    zorv_harden_link(-Wl,--high-entropy-va ZORV_HAS_HIGH_ENTROPY_VA)
  endif()
else()
  check_pie_supported(LANGUAGES C CXX)
  zorv_harden_link(-Wl,-z,relro ZORV_HAS_RELRO)
  zorv_harden_link(-Wl,-z,now ZORV_HAS_BIND_NOW)
  zorv_harden_link(-Wl,-z,noexecstack ZORV_HAS_NOEXECSTACK)
endif()
