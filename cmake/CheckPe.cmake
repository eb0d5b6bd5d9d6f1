# Checks Windows binaries with objdump:
#   cmake -DOBJDUMP=... [-DDLL=FMINTERFACEDLL.DLL] -DFILES="a.exe|b.dll" [-DGUI="c.exe"] -P CheckPe.cmake
# - DLL exports exactly the 11 entry points of src/fm/FmApi.h, undecorated;
# - every file in FILES imports only DLLs that Windows loads from its own
#   known set whatever the program's folder holds (no MinGW runtime, no
#   interface library: that one is loaded at run time, by its path). Any
#   other DLL, and the DLLs it uses in turn, would be looked for beside the
#   program first, before main() could stop it;
# - every file is built for ASLR (dynamic base, with its relocations, and
#   high-entropy addresses when 64-bit) and DEP (NX compatible);
# - every file in GUI is a GUI program, which opens no console window.
# Each fault is named with its file; any fault fails.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ZorvEntryPoints.cmake)
set(expected ${ZORV_FM_ENTRY_POINT_NAMES_SORTED})
# Known DLLs of every Windows from 7 on (the KnownDLLs registry key), in
# both the 64-bit and the 32-bit (WOW64) view.
set(known_dlls ADVAPI32.DLL COMDLG32.DLL GDI32.DLL IMM32.DLL KERNEL32.DLL MSVCRT.DLL OLE32.DLL
    OLEAUT32.DLL RPCRT4.DLL SETUPAPI.DLL SHELL32.DLL SHLWAPI.DLL USER32.DLL WS2_32.DLL)

# One line a fault, never wrapped, so that a caller can find each.
function(fault what)
  message(NOTICE "${what}")
  set(failed TRUE PARENT_SCOPE)
endfunction()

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
    fault("${DLL} exports: ${found}\nexpected: ${expected}")
  endif()
endif()

# FILE may import the DLLs in ALLOWED, and is built for ASLR and DEP.
function(check_image file allowed)
  objdump_of(${file} text)
  string(REGEX MATCHALL "DLL Name: [^\n]+" names "${text}")
  foreach(n ${names})
    string(REGEX REPLACE "^DLL Name: " "" dll "${n}")
    string(STRIP "${dll}" dll)
    string(TOUPPER "${dll}" upper)
    if(NOT upper IN_LIST allowed)
      fault("${file} imports ${dll}, which Windows would look for in the program's folder first; load it at run time from the system folder")
      set(failed ${failed} PARENT_SCOPE)
    endif()
  endforeach()
  if(NOT text MATCHES "DllCharacteristics[ \t]+([0-9a-fA-F]+)")
    fault("${file} has no DllCharacteristics")
    set(failed ${failed} PARENT_SCOPE)
    return()
  endif()
  math(EXPR flags "0x${CMAKE_MATCH_1}")
  set(wanted "DYNAMIC_BASE=64" "NX_COMPAT=256")
  if(text MATCHES "Magic[ \t]+020b")
    list(APPEND wanted "HIGH_ENTROPY_VA=32")
  endif()
  foreach(w ${wanted})
    string(REPLACE "=" ";" w "${w}")
    list(GET w 0 name)
    list(GET w 1 bit)
    math(EXPR set "${flags} & ${bit}")
    if(set EQUAL 0)
      fault("${file} is not marked ${name}")
      set(failed ${failed} PARENT_SCOPE)
    endif()
  endforeach()
  # Without its relocations an image cannot be moved, whatever it says.
  if(NOT text MATCHES "Entry 5 [0-9a-fA-F]+ ([0-9a-fA-F]+) Base Relocation Directory" OR CMAKE_MATCH_1 MATCHES "^0+$")
    fault("${file} has no base relocations, so it cannot be loaded at a random address")
    set(failed ${failed} PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "|" ";" files "${FILES}")
foreach(file ${files})
  check_image(${file} "${known_dlls}")
endforeach()
string(REPLACE "|" ";" gui_files "${GUI}")
foreach(file ${gui_files})
  objdump_of(${file} text)
  if(NOT text MATCHES "Subsystem[ \t]+0*2[ \t]+\\(Windows GUI\\)")
    fault("${file} is not a Windows GUI program")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "PE check failed")
endif()
message(STATUS "PE check passed: ${DLL} ${files}; GUI: ${gui_files}")
