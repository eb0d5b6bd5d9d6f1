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
#
# After wixl, each in a phase of its own (msibuild):
#   - the start batch's component (above);
#   - the window language's component, installed only with ZORV_LANGUAGE;
#   - versions: each program's File row gets the version its resource
#     carries, as Windows Installer reads it (wixl leaves it empty), and no
#     MsiFileHash row, which a versioned file has none of;
#   - rights (MsiLockPermissionsEx, cmake/ZorvLock.cmake): every file the
#     package installs gets a protected DACL (SYSTEM, Administrators full,
#     Users read and run, owner Administrators); with ZORV_LOCKDOWN=1 on the
#     command line the install folder too, for itself and all that is
#     created in it later;
#   - in CPack, when a certificate is given (cmake/ZorvSign.cmake), the
#     signature, after the last edit.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ZorvLock.cmake)
set(zorv_sign_functions_only TRUE)
include(${CMAKE_CURRENT_LIST_DIR}/ZorvSign.cmake)

# The properties that set zorvcfg.ini's keys at install
# (packaging/korekta-bloku.wxs).
set(ZORV_MSI_SETTINGS_PROPERTIES ZORV_HOST ZORV_LOCALHOST ZORV_STARTUPDELAY ZORV_DEVNUM ZORV_ROWNUM)

# Ties every version together for upgrades: never change it.
set(zorv_msi_upgrade_code 6EFF09CC-89BA-498D-8755-41026F0E5BF8)
get_filename_component(zorv_msi_source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

function(zorv_build_msi files version arch output wxs sign)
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
  # --- The window's language: its remembered value only when one was
  # given (ZORV_LANGUAGE), which wixl cannot make a component's condition.
  zorv_msibuild("${output}" "the window language's condition"
    "UPDATE `Component` SET `Condition` = 'ZORV_LANGUAGE' WHERE `Component` = 'WindowLanguage'")

  # --- Versions: the File table as Windows Installer's file rules read it.
  foreach(row korekta.exe:korekta.exe korekta_bloku.exe:korekta-bloku.exe)
    string(REPLACE ":" ";" row "${row}")
    list(GET row 0 key)
    list(GET row 1 name)
    zorv_pe_file_version("${files}/${name}" file_version)
    zorv_msibuild("${output}" "the version of ${name}"
      "UPDATE `File` SET `Version` = '${file_version}', `Language` = '1033' WHERE `File` = '${key}'"
      "DELETE FROM `MsiFileHash` WHERE `File_` = '${key}'")
  endforeach()

  # --- Rights: the package's files always, its folder with ZORV_LOCKDOWN=1.
  # Windows Installer 5.0 (InstallerVersion 500) reads this table; a package
  # that also had LockPermissions would fail with error 1941.
  # (Each query is one argument: SDDL holds semicolons, which a CMake list
  # would split.)
  zorv_msibuild("${output}" "the rights"
    "CREATE TABLE `MsiLockPermissionsEx` (`MsiLockPermissionsEx` CHAR(72) NOT NULL, `LockObject` CHAR(72) NOT NULL, `Table` CHAR(32) NOT NULL, `SDDLText` CHAR(0) NOT NULL, `Condition` CHAR(255) PRIMARY KEY `MsiLockPermissionsEx`)")
  foreach(key korekta_bloku.exe korekta.exe korekta_bloku_readme.txt start_PPEKK.bat)
    zorv_msibuild("${output}" "the rights of ${key}"
      "INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`) VALUES ('Lock_${key}', '${key}', 'File', '${ZORV_LOCK_FILE_SDDL}')")
  endforeach()
  zorv_msibuild("${output}" "the rights of the folder"
    "INSERT INTO `MsiLockPermissionsEx` (`MsiLockPermissionsEx`, `LockObject`, `Table`, `SDDLText`, `Condition`) VALUES ('Lock_INSTALLDIR', 'INSTALLDIR', 'CreateFolder', '${ZORV_LOCK_FOLDER_SDDL}', 'ZORV_LOCKDOWN = \"1\"')"
    # Passed from msiexec's command line to the installing service also
    # where a managed install would keep them back: the lockdown, the
    # window's language (ZORV_LANGUAGE) and the settings.
    "UPDATE `Property` SET `Value` = 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED;ZORV_LOCKDOWN;ZORV_LANGUAGE;${ZORV_MSI_SETTINGS_PROPERTIES}' WHERE `Property` = 'SecureCustomProperties'")

  # --- Settings given at install (packaging/korekta-bloku.wxs): a value
  # with a quote or a backslash, which could end its argument to korekta.exe
  # early, fails the install with its line in the log before anything is
  # changed (type 19, an error: wixl has no such custom action).
  set(sequence 1391)
  foreach(property ${ZORV_MSI_SETTINGS_PROPERTIES})
    zorv_msibuild("${output}" "the refusal of ${property}"
      "INSERT INTO `CustomAction` (`Action`, `Type`, `Target`) VALUES ('RefuseSetting_${property}', 19, '${property}=[${property}] is refused: a setting given to the package holds no quote (\") and no backslash (\\); nothing was installed or changed.')"
      "INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('RefuseSetting_${property}', 'NOT REMOVE~=\"ALL\" AND (${property} >< ZorvQuote OR ${property} >< ZorvBackslash)', ${sequence})")
    math(EXPR sequence "${sequence} + 1")
  endforeach()

  # --- Signature, after the last edit (CPack only).
  if(sign)
    zorv_signing_wanted(wanted)
    if(wanted)
      zorv_sign_file("${output}")
    endif()
  endif()
  message(STATUS "MSI: ${output} (version ${msi_version}, product code {${product_code}})")
endfunction()

# The fixed file version of the PE `file` (its VS_FIXEDFILEINFO), as
# "A.B.C.D"; fails when it has none.
function(zorv_pe_file_version file out)
  file(READ "${file}" hex HEX)
  # The structure's signature 0xFEEF04BD, little-endian, on a byte
  # boundary, after the resource's key "VS_VERSION_INFO" (UTF-16LE): the
  # same four bytes may stand in the code before it (a program that reads
  # versions compares with them). The version follows the structure's own
  # version.
  string(FIND "${hex}" "560053005f00560045005200530049004f004e005f0049004e0046004f00" from)
  if(from EQUAL -1)
    message(FATAL_ERROR "MSI: ${file} has no version resource")
  endif()
  while(TRUE)
    string(SUBSTRING "${hex}" ${from} -1 rest)
    string(FIND "${rest}" "bd04effe" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "MSI: ${file} has no version resource")
    endif()
    math(EXPR at "${from} + ${at}")
    math(EXPR odd "${at} % 2")
    if(odd EQUAL 0)
      break()
    endif()
    math(EXPR from "${at} + 1")
  endwhile()
  set(fields)
  foreach(offset 16 24)
    math(EXPR start "${at} + ${offset}")
    string(SUBSTRING "${hex}" ${start} 8 dword)
    # Little-endian: the high word is bytes 2-3.
    string(SUBSTRING "${dword}" 0 2 b0)
    string(SUBSTRING "${dword}" 2 2 b1)
    string(SUBSTRING "${dword}" 4 2 b2)
    string(SUBSTRING "${dword}" 6 2 b3)
    math(EXPR high "0x${b3}${b2}" OUTPUT_FORMAT DECIMAL)
    math(EXPR low "0x${b1}${b0}" OUTPUT_FORMAT DECIMAL)
    list(APPEND fields ${high} ${low})
  endforeach()
  list(JOIN fields "." version)
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

# Runs each SQL query on the package `msi`; a failure removes the package
# and fails, saying `what`.
function(zorv_msibuild msi what)
  find_program(msibuild msibuild)
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 2 ${last})
    set(query "${ARGV${i}}")
    execute_process(COMMAND "${msibuild}" "${msi}" -q "${query}"
      RESULT_VARIABLE rc OUTPUT_VARIABLE said ERROR_VARIABLE said)
    if(NOT rc STREQUAL "0")
      file(REMOVE "${msi}")
      message(FATAL_ERROR "MSI: msibuild (exit ${rc}) could not set ${what} in ${msi}:\n${query}\n${said}")
    endif()
  endforeach()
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
  zorv_build_msi("${FILES}" "${VERSION}" "${ARCH}" "${OUTPUT}" "${WXS}" FALSE)
else()
  # CPack, after the zip: the staged, stripped install tree.
  zorv_build_msi("${CPACK_TEMPORARY_DIRECTORY}" "${CPACK_PACKAGE_VERSION}" "${CPACK_ZORV_MSI_ARCH}"
    "${CPACK_PACKAGE_DIRECTORY}/korekta-bloku-${CPACK_PACKAGE_VERSION}-${CPACK_ZORV_MSI_ARCH}.msi"
    "${zorv_msi_source_dir}/packaging/korekta-bloku.wxs" TRUE)
endif()
