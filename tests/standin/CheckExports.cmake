# cmake -DNM=nm -DLIB=libFMInterfaceDLL.so -P CheckExports.cmake
set(expected clearDisplay closeFM createResultObject destroyParagon destroyResultObject
    getResultObjectLength getResultObjectString getVariableResultObject korektaBloku
    openFM paragonEnd)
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
