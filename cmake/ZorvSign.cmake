# Authenticode signatures (osslsigncode, SHA-256) for what ships on Windows,
# when a certificate is given; unsigned otherwise, said once.
#
# The configure options (cmake/ZorvPackage.cmake hands them to CPack):
#   ZORV_SIGN_PKCS12          the PKCS#12 file (.p12/.pfx) with the signing
#                             key and certificate (and its chain)
#   ZORV_SIGN_PASSWORD_FILE   a file whose first line is that file's
#                             password; the password itself is never on a
#                             command line or in a log
#   ZORV_SIGN_TIMESTAMP_URL   optional: an RFC 3161 timestamp server; a
#                             failed request is tried again (the retry
#                             policy below), then the build fails
# For tests only, a timestamp authority of osslsigncode's own instead of a
# server (no network): ZORV_SIGN_TSA_CERTS (its certificate chain, PEM) and
# ZORV_SIGN_TSA_KEY; and ZORV_SIGN_TIMESTAMP_PAUSE_MS, the first pause in
# milliseconds.
#
# Three ways in:
#   cpack: before the zip (CPACK_PRE_BUILD_SCRIPTS), every .exe and .dll of
#     the staged, stripped files, which the zip and cmake/ZorvMsi.cmake's
#     MSI then take as they are; ZorvMsi.cmake signs the MSI after its last
#     edit with zorv_sign_file().
#   cmake -DFILE=X [-DZORV_SIGN_...=...] -P cmake/ZorvSign.cmake: one file.
#   include(): zorv_sign_file(FILE) and zorv_signing_wanted(VAR).
cmake_minimum_required(VERSION 3.25)

# The retry policy for a timestamp server: how many tries, the pause before
# the second, and the factor each later pause grows by. Said here only:
# cmake/ZorvPackage.cmake hands it to scripts/check-signing.sh.
set(zorv_sign_timestamp_tries 4)
set(zorv_sign_timestamp_first_pause_ms 5000)
set(zorv_sign_timestamp_pause_factor 2)

# The CPack names of the options, where they come from there.
foreach(_zorv_option PKCS12 PASSWORD_FILE TIMESTAMP_URL TSA_CERTS TSA_KEY TIMESTAMP_PAUSE_MS)
  if(NOT DEFINED ZORV_SIGN_${_zorv_option} AND DEFINED CPACK_ZORV_SIGN_${_zorv_option})
    set(ZORV_SIGN_${_zorv_option} "${CPACK_ZORV_SIGN_${_zorv_option}}")
  endif()
endforeach()

# VAR: whether a certificate was given (and everything it needs is there).
function(zorv_signing_wanted var)
  if("${ZORV_SIGN_PKCS12}" STREQUAL "")
    set(${var} FALSE PARENT_SCOPE)
    return()
  endif()
  foreach(f "${ZORV_SIGN_PKCS12}" "${ZORV_SIGN_PASSWORD_FILE}")
    if(f STREQUAL "" OR NOT EXISTS "${f}")
      message(FATAL_ERROR "Signing: ZORV_SIGN_PKCS12 and ZORV_SIGN_PASSWORD_FILE must both name files "
        "('${ZORV_SIGN_PKCS12}', '${ZORV_SIGN_PASSWORD_FILE}')")
    endif()
  endforeach()
  if(NOT "${ZORV_SIGN_TSA_CERTS}${ZORV_SIGN_TSA_KEY}" STREQUAL "" AND NOT "${ZORV_SIGN_TIMESTAMP_URL}" STREQUAL "")
    message(FATAL_ERROR "Signing: a timestamp server or a local timestamp authority, not both")
  endif()
  set(${var} TRUE PARENT_SCOPE)
endfunction()

# Signs FILE in place with SHA-256 (an .msi with its extended signature
# too), timestamped when a server or authority is given.
function(zorv_sign_file file)
  find_program(osslsigncode osslsigncode)
  if(NOT osslsigncode)
    message(FATAL_ERROR "Signing: osslsigncode not found; install it with scripts/install-deps.sh --windows")
  endif()
  set(command "${osslsigncode}" sign -pkcs12 "${ZORV_SIGN_PKCS12}" -readpass "${ZORV_SIGN_PASSWORD_FILE}"
    -h sha256 -n "Korekta Bloku")
  if(file MATCHES "\\.[mM][sS][iI]$")
    list(APPEND command -add-msi-dse)
  endif()
  set(tries 1)
  if(NOT "${ZORV_SIGN_TIMESTAMP_URL}" STREQUAL "")
    list(APPEND command -ts "${ZORV_SIGN_TIMESTAMP_URL}")
    set(tries ${zorv_sign_timestamp_tries})
  elseif(NOT "${ZORV_SIGN_TSA_CERTS}" STREQUAL "")
    list(APPEND command -TSA-certs "${ZORV_SIGN_TSA_CERTS}" -TSA-key "${ZORV_SIGN_TSA_KEY}")
  endif()
  set(pause ${zorv_sign_timestamp_first_pause_ms})
  if(NOT "${ZORV_SIGN_TIMESTAMP_PAUSE_MS}" STREQUAL "")
    set(pause ${ZORV_SIGN_TIMESTAMP_PAUSE_MS})
  endif()
  set(signed "${file}.signed")
  foreach(try RANGE 1 ${tries})
    file(REMOVE "${signed}")
    execute_process(COMMAND ${command} -in "${file}" -out "${signed}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(rc STREQUAL "0" AND EXISTS "${signed}")
      file(RENAME "${signed}" "${file}")
      message(STATUS "Signed: ${file}")
      return()
    endif()
    if(try LESS tries)
      # A timestamp server that did not answer: again, after a longer pause
      # each time.
      math(EXPR seconds "${pause} / 1000")
      math(EXPR thousandths "${pause} % 1000 + 1000")
      string(SUBSTRING "${thousandths}" 1 3 thousandths)
      message(STATUS "Signing: ${file} failed (try ${try} of ${tries}), again in ${seconds}.${thousandths} s:\n${said}")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E sleep ${seconds}.${thousandths})
      math(EXPR pause "${pause} * ${zorv_sign_timestamp_pause_factor}")
    endif()
  endforeach()
  file(REMOVE "${signed}")
  message(FATAL_ERROR "Signing: ${file} could not be signed (${tries} tries):\n${said}")
endfunction()

if(zorv_sign_functions_only)
  # Included for the functions above (cmake/ZorvMsi.cmake).
elseif(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED FILE)
    message(FATAL_ERROR "usage: cmake -DFILE=X -DZORV_SIGN_PKCS12=P -DZORV_SIGN_PASSWORD_FILE=F "
      "[-DZORV_SIGN_TIMESTAMP_URL=U] -P ${CMAKE_CURRENT_LIST_FILE}")
  endif()
  zorv_signing_wanted(wanted)
  if(NOT wanted)
    message(FATAL_ERROR "Signing: no ZORV_SIGN_PKCS12 given")
  endif()
  zorv_sign_file("${FILE}")
elseif(DEFINED CPACK_TEMPORARY_DIRECTORY)
  # CPack, before the zip: the staged files, stripped already.
  zorv_signing_wanted(wanted)
  if(NOT wanted)
    message(STATUS "Korekta Bloku: the packages are NOT signed (no ZORV_SIGN_PKCS12 given)")
  else()
    file(GLOB_RECURSE images LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
    list(FILTER images INCLUDE REGEX "\\.([eE][xX][eE]|[dD][lL][lL])$")
    list(SORT images)
    foreach(image ${images})
      zorv_sign_file("${image}")
    endforeach()
  endif()
endif()
