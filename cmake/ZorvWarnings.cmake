# zorv_warnings(target): the house warning set, errors when ZORV_WERROR is on.
function(zorv_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${ZORV_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
      $<$<BOOL:${ZORV_WERROR}>:-Werror>)
  endif()
endfunction()
