# cmake -DNM=nm -DLIB=libFMInterfaceDLL.so -P CheckExports.cmake
# The library exports the entry points of src/fm/FmApi.h and nothing else.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/ZorvEntryPoints.cmake)
set(expected ${ZORV_FM_ENTRY_POINT_NAMES_SORTED})
execute_process(COMMAND ${NM} -D --defined-only ${LIB}
  OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIB}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${out}")
set(found)
foreach(line ${lines})
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND found ${name})
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "exported: ${found}\nexpected: ${expected}")
endif()
