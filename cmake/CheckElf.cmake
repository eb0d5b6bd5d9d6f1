# Checks the hardening of ELF programs and libraries with readelf:
#   cmake -DREADELF=... -DPROGRAMS="a|b" [-DLIBRARIES="c.so"] -P CheckElf.cmake
# - a program is position-independent (PIE), so it loads at a random address;
# - full RELRO: a read-only-after-start segment, and every symbol bound at
#   start (BIND_NOW), so the GOT is never writable while the program runs;
# - the stack is not executable;
# - the stack protector is linked (__stack_chk_fail among the dynamic symbols);
# - no RUNPATH (or RPATH) element is empty or relative: the loader reads
#   those against the current folder, where anyone may have put a library.
#   $ORIGIN (the file's own folder) and absolute folders are fine.
# Each fault is named with its file; any fault fails.
cmake_minimum_required(VERSION 3.25)

set(failed FALSE)
# One line a fault, never wrapped, so that a caller can find each.
function(fault file what)
  message(NOTICE "${file}: ${what}")
  set(failed TRUE PARENT_SCOPE)
endfunction()

function(check_elf file program)
  execute_process(COMMAND ${READELF} -W -h -l -d --dyn-syms ${file} OUTPUT_VARIABLE text RESULT_VARIABLE rc
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    fault(${file} "readelf failed: ${err}")
    set(failed ${failed} PARENT_SCOPE)
    return()
  endif()
  if(program AND NOT (text MATCHES "Type:[ \t]+DYN" AND text MATCHES "\\(FLAGS_1\\)[^\n]*PIE"))
    fault(${file} "not a position-independent executable (PIE)")
  endif()
  if(NOT text MATCHES "\n[ \t]*GNU_RELRO[ \t]")
    fault(${file} "no RELRO segment")
  endif()
  if(NOT text MATCHES "\\(BIND_NOW\\)|\\(FLAGS\\)[^\n]*BIND_NOW|\\(FLAGS_1\\)[^\n]*NOW")
    fault(${file} "symbols are not bound at start (no full RELRO: link with -z now)")
  endif()
  if(NOT text MATCHES "\n[ \t]*GNU_STACK[ \t][^\n]* RW [^\n]*")
    fault(${file} "the stack is executable, or its flags are missing")
  endif()
  if(NOT text MATCHES "__stack_chk_fail")
    fault(${file} "no stack protector (__stack_chk_fail is not linked)")
  endif()
  string(REGEX MATCHALL "\\((RUNPATH|RPATH)\\)[^\n]*\\[[^]\n]*\\]" paths "${text}")
  foreach(line ${paths})
    string(REGEX REPLACE ".*\\[([^]]*)\\]$" "\\1" path "${line}")
    # Split at every colon, keeping the empty elements.
    string(REPLACE ":" ";" elements "${path};")
    list(POP_BACK elements)
    foreach(element IN LISTS elements)
      if(element STREQUAL "")
        fault(${file} "RUNPATH holds an empty element, which is the current folder: [${path}]")
      elseif(NOT element MATCHES "^(/|\\$ORIGIN(/|$)|\\$\\{ORIGIN\\}(/|$))")
        fault(${file} "RUNPATH holds a relative element ${element}, read against the current folder: [${path}]")
      endif()
    endforeach()
  endforeach()
  set(failed ${failed} PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" programs "${PROGRAMS}")
string(REPLACE "|" ";" libraries "${LIBRARIES}")
foreach(file ${programs})
  check_elf(${file} TRUE)
endforeach()
foreach(file ${libraries})
  check_elf(${file} FALSE)
endforeach()

if(failed)
  message(FATAL_ERROR "ELF check failed")
endif()
message(STATUS "ELF check passed: ${programs} ${libraries}")
