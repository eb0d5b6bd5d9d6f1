# zorv_layer_root(<folder> <var>): sets <var> to the include root of
# src/<folder>, a folder that holds a link to src/<folder> alone, so that
# "<folder>/X.h" resolves there and no other folder's header does.
function(zorv_layer_root folder var)
  set(root ${PROJECT_BINARY_DIR}/layers/${folder})
  if(NOT IS_SYMLINK ${root}/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endif()
  set(${var} ${root} PARENT_SCOPE)
endfunction()

# zorv_layer(<target> <folder>): `target` is the library of src/<folder>.
# Its include root serves the library and whoever links it; a header of
# any other folder comes only through a library linked in, so an include
# that runs back up the layers does not build.
function(zorv_layer target folder)
  zorv_layer_root(${folder} root)
  target_include_directories(${target} PUBLIC ${root})
  zorv_warnings(${target})
endfunction()
