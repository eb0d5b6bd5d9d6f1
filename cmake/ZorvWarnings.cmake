# zorv_warnings(target): the house warning set, errors when ZORV_WERROR is on.
function(zorv_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZORV_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${ZORV_WERROR}>:-Werror>)
    # GCC 12 reports std::string concatenation as overlapping memcpy when
    # it inlines libstdc++ for MinGW (GCC bug 105329); the code is sound.
    if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
    endif()
  endif()
endfunction()
