# The events for the system's log (src/journal/SystemEvents.mc), one text
# each, written once:
#   - every build gets generated/SystemEventTexts.inc, the texts as a C++
#     table {id, text}, which POSIX formats for syslog and the tests read;
#   - zorv_add_event_messages(target) puts the message table into a Windows
#     program, built by windmc, for the event source "Korekta Bloku".
set(ZORV_EVENTS_MC ${PROJECT_SOURCE_DIR}/src/journal/SystemEvents.mc)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZORV_EVENTS_MC})

file(STRINGS ${ZORV_EVENTS_MC} _zorv_mc_lines)
set(_zorv_events "")
set(_zorv_id "")
set(_zorv_in_text FALSE)
foreach(line IN LISTS _zorv_mc_lines)
  if(_zorv_in_text)
    if(line STREQUAL ".")
      set(_zorv_in_text FALSE)
    else()
      string(REPLACE "\\" "\\\\" line "${line}")
      string(REPLACE "\"" "\\\"" line "${line}")
      string(APPEND _zorv_events "    {${_zorv_id}, \"${line}\"},\n")
    endif()
  elseif(line MATCHES "^MessageId=([0-9]+)$")
    set(_zorv_id ${CMAKE_MATCH_1})
  elseif(line MATCHES "^Language=")
    set(_zorv_in_text TRUE)
  endif()
endforeach()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/SystemEventTexts.inc
  CONTENT "// Generated from src/journal/SystemEvents.mc; do not edit.\n${_zorv_events}")

function(zorv_add_event_messages target)
  if(NOT WIN32)
    return()
  endif()
  set(out ${PROJECT_BINARY_DIR}/generated/events)
  string(REGEX REPLACE "windres([^/]*)$" "windmc\\1" windmc ${CMAKE_RC_COMPILER})
  add_custom_command(OUTPUT ${out}/SystemEvents.rc ${out}/SystemEvents.h ${out}/MSG00409.bin
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${windmc} -U -h ${out} -r ${out} ${ZORV_EVENTS_MC}
    DEPENDS ${ZORV_EVENTS_MC}
    COMMENT "Message table of the system's log events")
  target_sources(${target} PRIVATE ${out}/SystemEvents.rc)
  # The .rc names its table file relative to itself.
  set_property(SOURCE ${out}/SystemEvents.rc APPEND PROPERTY OBJECT_DEPENDS ${out}/MSG00409.bin)
  set_property(SOURCE ${out}/SystemEvents.rc APPEND PROPERTY INCLUDE_DIRECTORIES ${out})
endfunction()
