# Builds korekta-bloku-<version>-<arch>.msi with wixl from
# packaging/korekta-bloku.wxs. Two ways in:
#
#   cpack --preset win32|win64
#     runs this file after the zip (CPACK_POST_BUILD_SCRIPTS) on the same
#     staged, stripped files; the package lands beside the zip.
#
#   cmake -DFILES=DIR -DVERSION=1.0.1 -DARCH=x86|x64 -DOUTPUT=FILE.msi [-DWXS=FILE]
#         -P cmake/ZorvMsi.cmake
#     packs korekta.exe, korekta-bloku.exe and korekta-bloku-readme.txt of
#     DIR as the given version: the tests build other versions this way.
#
# The start batch PPEKK\start_PPEKK.bat comes from its one source,
# src/ppekk/start_PPEKK.bat, from which the launcher takes its text too.
# Its component is then marked permanent and never overwritten (msibuild),
# which wixl cannot say: a desk's own batch is never replaced or removed.
#
# The package's version is the project's MAJOR.MINOR.PATCH (PATCH 0 when
# absent): Windows Installer compares only three fields, so a fourth would
# make two releases the same version and is refused. The product code is
# derived from the version and the architecture, so a rebuild of the same
# version is the same product and the component GUIDs stay as they are.
# The build fails when wixl fails or prints a warning or a critical message
# (it exits 0 after GLib warnings).
cmake_minimum_required(VERSION 3.25)

# Ties every version together for upgrades: never change it.
set(zorv_msi_upgrade_code 6EFF09CC-89BA-498D-8755-41026F0E5BF8)
get_filename_component(zorv_msi_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(zorv_build_msi files version arch output wxs)
  if(NOT version MATCHES "^([0-9]+)\\.([0-9]+)(\\.([0-9]+))?$")
    message(FATAL_ERROR "MSI: version '${version}' is not MAJOR.MINOR or MAJOR.MINOR.PATCH "
      "(Windows Installer compares three fields only)")
  endif()
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch 0)
  if(NOT "${CMAKE_MATCH_4}" STREQUAL "")
    set(patch ${CMAKE_MATCH_4})
  endif()
  if(major GREATER 255 OR minor GREATER 255 OR patch GREATER 65535)
    message(FATAL_ERROR "MSI: version '${version}' is out of range (at most 255.255.65535)")
  endif()
  set(msi_version ${major}.${minor}.${patch})

  if(arch STREQUAL "x86")
    set(win64 no)
  elseif(arch STREQUAL "x64")
    set(win64 yes)
  else()
    message(FATAL_ERROR "MSI: architecture '${arch}' is neither x86 nor x64")
  endif()
  string(UUID product_code NAMESPACE ${zorv_msi_upgrade_code} NAME "KorektaBloku ${msi_version} ${arch}"
    TYPE SHA1 UPPER)

  find_program(wixl wixl)
  if(NOT wixl)
    message(FATAL_ERROR "MSI: wixl not found; install it with scripts/install-deps.sh --windows")
  endif()

  # wixl takes relative sources only: everything in one folder, wixl run there.
  get_filename_component(output "${output}" ABSOLUTE)
  set(work "${output}.files")
  file(REMOVE_RECURSE "${work}")
  file(MAKE_DIRECTORY "${work}")
  foreach(f korekta.exe korekta-bloku.exe korekta-bloku-readme.txt)
    if(NOT EXISTS "${files}/${f}")
      message(FATAL_ERROR "MSI: ${files}/${f} is missing")
    endif()
    file(COPY "${files}/${f}" DESTINATION "${work}")
  endforeach()
  file(COPY "${zorv_msi_source_dir}/src/app/resources/korekta-bloku.ico"
    "${zorv_msi_source_dir}/src/ppekk/start_PPEKK.bat" DESTINATION "${work}")

  file(REMOVE "${output}")
  execute_process(
    COMMAND "${wixl}" -a ${arch}
      -D Version=${msi_version} -D ProductCode=${product_code}
      -D UpgradeCode=${zorv_msi_upgrade_code} -D Win64=${win64}
      -o "${output}" "${wxs}"
    WORKING_DIRECTORY "${work}"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  file(REMOVE_RECURSE "${work}")
  string(TOUPPER "${said}" said_upper)
  if(NOT rc STREQUAL "0" OR said_upper MATCHES "WARNING|CRITICAL" OR NOT EXISTS "${output}")
    file(REMOVE "${output}")
    message(FATAL_ERROR "MSI: wixl (exit ${rc}) failed or warned for ${output}:\n${said}")
  endif()

  # Permanent (16) and never overwritten (128), and 64-bit (256) in the x64
  # package as wixl made it.
  find_program(msibuild msibuild)
  if(NOT msibuild)
    file(REMOVE "${output}")
    message(FATAL_ERROR "MSI: msibuild not found; install msitools with scripts/install-deps.sh --windows")
  endif()
  if(win64)
    set(batch_attributes 400)
  else()
    set(batch_attributes 144)
  endif()
  execute_process(
    COMMAND "${msibuild}" "${output}" -q
      "UPDATE `Component` SET `Attributes` = ${batch_attributes} WHERE `Component` = 'StartBatch'"
    RESULT_VARIABLE rc
    OUTPUT_VARIABLE said
    ERROR_VARIABLE said)
  if(NOT rc STREQUAL "0")
    file(REMOVE "${output}")
    message(FATAL_ERROR "MSI: msibuild (exit ${rc}) could not mark the start batch in ${output}:\n${said}")
  endif()
  message(STATUS "MSI: ${output} (version ${msi_version}, product code {${product_code}})")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  foreach(v FILES VERSION ARCH OUTPUT)
    if(NOT DEFINED ${v})
      message(FATAL_ERROR "usage: cmake -DFILES=DIR -DVERSION=V -DARCH=x86|x64 -DOUTPUT=FILE.msi "
        "[-DWXS=FILE] -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
  endforeach()
  if(NOT DEFINED WXS)
    set(WXS "${zorv_msi_source_dir}/packaging/korekta-bloku.wxs")
  endif()
  get_filename_component(WXS "${WXS}" ABSOLUTE)
  zorv_build_msi("${FILES}" "${VERSION}" "${ARCH}" "${OUTPUT}" "${WXS}")
else()
  # CPack, after the zip: the staged, stripped install tree.
  zorv_build_msi("${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PACKAGE_VERSION}" "${CPACK_ZORV_MSI_ARCH}"
    "${CPACK_PACKAGE_DIRECTORY}/korekta-bloku-${CPACK_PACKAGE_VERSION}-${CPACK_ZORV_MSI_ARCH}.msi"
    "${zorv_msi_source_dir}/packaging/korekta-bloku.wxs")
endif()
