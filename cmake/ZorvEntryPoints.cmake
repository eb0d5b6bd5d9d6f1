# The interface library's 11 entry-point names, read from the one list in
# src/fm/FmApi.h (its X(name, ...) lines), for what must name them outside
# C++: the export files of the stand-in and the test fake, and the checks of
# what a built library exports. Works in a project and in script mode.
#
# Sets ZORV_FM_ENTRY_POINT_NAMES (in the list's order) and
# ZORV_FM_ENTRY_POINT_NAMES_SORTED.
get_filename_component(_zorv_fm_api ${CMAKE_CURRENT_LIST_DIR}/../src/fm/FmApi.h ABSOLUTE)
file(READ ${_zorv_fm_api} _zorv_fm_text)
string(REGEX MATCHALL "\n[ \t]*X\\([A-Za-z]+," _zorv_fm_items "${_zorv_fm_text}")
set(ZORV_FM_ENTRY_POINT_NAMES)
foreach(_item ${_zorv_fm_items})
  string(REGEX REPLACE "^\n[ \t]*X\\(([A-Za-z]+),$" "\\1" _name "${_item}")
  list(APPEND ZORV_FM_ENTRY_POINT_NAMES ${_name})
endforeach()
list(LENGTH ZORV_FM_ENTRY_POINT_NAMES _zorv_fm_count)
if(NOT _zorv_fm_count EQUAL 11)
  message(FATAL_ERROR "${_zorv_fm_api} lists ${_zorv_fm_count} entry points, not 11: ${ZORV_FM_ENTRY_POINT_NAMES}")
endif()
set(ZORV_FM_ENTRY_POINT_NAMES_SORTED ${ZORV_FM_ENTRY_POINT_NAMES})
list(SORT ZORV_FM_ENTRY_POINT_NAMES_SORTED)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zorv_fm_api})
endif()

# zorv_write_export_files(DIR): DIR/exports.def (Windows, undecorated names
# of FMINTERFACEDLL.DLL) and DIR/exports.map (a version script that keeps
# only these names global).
function(zorv_write_export_files dir)
  set(def "LIBRARY FMINTERFACEDLL.DLL\nEXPORTS\n")
  set(map "{\n  global:\n")
  foreach(name ${ZORV_FM_ENTRY_POINT_NAMES})
    string(APPEND def "    ${name}\n")
    string(APPEND map "    ${name};\n")
  endforeach()
  string(APPEND map "  local:\n    *;\n};\n")
  file(CONFIGURE OUTPUT ${dir}/exports.def CONTENT "${def}")
  file(CONFIGURE OUTPUT ${dir}/exports.map CONTENT "${map}")
endfunction()
