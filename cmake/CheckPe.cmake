# Checks Windows binaries with objdump:
#   cmake -DOBJDUMP=... -DDLL=FMINTERFACEDLL.DLL -DFILES="a.exe|b.dll" [-DGUI="c.exe"] -P CheckPe.cmake
# - DLL exports exactly the 11 entry points, undecorated;
# - every file in FILES imports Windows' own DLLs only (no MinGW runtime,
#   and no interface library: that one is loaded at run time);
# - every file in GUI is a GUI program, which opens no console window.
cmake_minimum_required(VERSION 3.25)
set(expected clearDisplay closeFM createResultObject destroyParagon destroyResultObject
    getResultObjectLength getResultObjectString getVariableResultObject korektaBloku
    openFM paragonEnd)
set(windows_dlls ADVAPI32.DLL COMCTL32.DLL COMDLG32.DLL GDI32.DLL KERNEL32.DLL MSVCRT.DLL
    MSWSOCK.DLL OLE32.DLL OLEAUT32.DLL SHELL32.DLL SHLWAPI.DLL USER32.DLL USERENV.DLL
    UXTHEME.DLL WS2_32.DLL IPHLPAPI.DLL DWMAPI.DLL)

function(objdump_of file out)
  execute_process(COMMAND ${OBJDUMP} -p ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(failed FALSE)
if(DLL)
  objdump_of(${DLL} text)
  # The export table lists "[   n] name" lines under the name pointer table.
  string(FIND "${text}" "[Ordinal/Name Pointer] Table" at)
  set(found)
  if(at GREATER -1)
    string(SUBSTRING "${text}" ${at} -1 rest)
    string(REGEX MATCHALL "[^\n]*\n" lines "${rest}")
    list(REMOVE_AT lines 0)
    foreach(line ${lines})
      if(NOT line MATCHES "^[ \t]*\\[[ 0-9]+\\][ \t]*([^ \t\n]+)")
        break()
      endif()
      list(APPEND found ${CMAKE_MATCH_1})
    endforeach()
  endif()
  list(SORT found)
  if(NOT found STREQUAL expected)
    message(SEND_ERROR "${DLL} exports: ${found}\nexpected: ${expected}")
    set(failed TRUE)
  endif()
endif()

string(REPLACE "|" ";" files "${FILES}")
foreach(file ${files})
  objdump_of(${file} text)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${text}")
  foreach(n ${names})
    string(REGEX REPLACE "^DLL Name: " "" dll "${n}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" upper)
    if(NOT upper IN_LIST windows_dlls)
      message(SEND_ERROR "${file} imports ${dll}, which is not one of Windows' own DLLs")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
string(REPLACE "|" ";" gui_files "${GUI}")
foreach(file ${gui_files})
  objdump_of(${file} text)
  if(NOT text MATCHES "Subsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
    message(SEND_ERROR "${file} is not a Windows GUI program")
    set(failed TRUE)
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "PE check failed")
endif()
message(STATUS "PE check passed: ${DLL} ${files}; GUI: ${gui_files}")
