# zorv_layer(<target> <folder>): `target` is the library of src/<folder>.
# Its include root holds that folder alone, so "<folder>/X.h" resolves for
# the library and for whoever links it, and a header of any other folder
# only through a library linked in: an include that runs back up the
# layers does not build.
function(zorv_layer target folder)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
  zorv_warnings(${target})
endfunction()
