# What ships: install() rules, a CPack archive and, on Windows, a Windows
# Installer package.
#
#   korekta-bloku-<version>-<platform>.zip / .tar.gz
#     korekta, korekta-bloku      the programs; the vendor's interface
#                                 library goes next to them
#     korekta-bloku-readme.txt    for the technician (packaging/README.txt),
#                                 named so as not to replace a desk's own
#     demo/                       the same programs with our stand-in
#                                 interface library and ppekk-sim, kept
#                                 apart so the vendor's library is never
#                                 shadowed by ours
#   korekta-bloku-<version>-x86.msi / -x64.msi (cmake/ZorvMsi.cmake)
#     the programs, the read-me and, where there is none, PPEKK\start_PPEKK.bat,
#     installed into the cash desk's folder C:\ZORV; never the demo
set(zorv_programs korekta)
if(TARGET korekta-bloku)
  list(APPEND zorv_programs korekta-bloku)
endif()
# The demo folder: the programs, the simulator and the stand-in library.
set(zorv_demo_targets ${zorv_programs} ppekk-sim FMInterfaceDLL)
install(TARGETS ${zorv_programs} RUNTIME DESTINATION .)
install(TARGETS ${zorv_demo_targets}
  RUNTIME DESTINATION demo
  LIBRARY DESTINATION demo
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt DESTINATION . RENAME korekta-bloku-readme.txt)

if(WIN32)
  # Signing (cmake/ZorvSign.cmake): every program and DLL after stripping,
  # before the zip and the MSI take them, and each MSI after its last edit.
  # Without a certificate the packages are unsigned, and cpack says so.
  set(ZORV_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file to sign the Windows packages with (none: unsigned)")
  set(ZORV_SIGN_PASSWORD_FILE "" CACHE FILEPATH "File whose first line is the PKCS#12 file's password")
  set(ZORV_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 timestamp server for the signatures (optional)")
  set(CPACK_ZORV_SIGN_PKCS12 "${ZORV_SIGN_PKCS12}")
  set(CPACK_ZORV_SIGN_PASSWORD_FILE "${ZORV_SIGN_PASSWORD_FILE}")
  set(CPACK_ZORV_SIGN_TIMESTAMP_URL "${ZORV_SIGN_TIMESTAMP_URL}")
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZorvSign.cmake)
  set(CPACK_GENERATOR ZIP)
  # After the zip, cmake/ZorvMsi.cmake packs the same staged files with wixl.
  # (CPack's External generator would leave a metadata .json beside them.)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZorvMsi.cmake)
  # What a signed build's packages must hold signed (every .exe and .dll:
  # the zip's programs, its demo's, and the MSI's programs) and the
  # timestamp's retry policy, for scripts/check-signing.sh, in
  # BUILD/signing.txt: "KEY VALUE" lines, "signed zip|msi PATH" for each
  # image, PATH in the package's top folder.
  set(zorv_sign_functions_only TRUE)
  include(${PROJECT_SOURCE_DIR}/cmake/ZorvSign.cmake)
  unset(zorv_sign_functions_only)
  set(zorv_signing_facts "timestamp_tries ${zorv_sign_timestamp_tries}\n")
  string(APPEND zorv_signing_facts "timestamp_first_pause_ms ${zorv_sign_timestamp_first_pause_ms}\n")
  string(APPEND zorv_signing_facts "timestamp_pause_factor ${zorv_sign_timestamp_pause_factor}\n")
  foreach(t ${zorv_programs})
    string(APPEND zorv_signing_facts "signed zip $<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  foreach(t ${zorv_demo_targets})
    string(APPEND zorv_signing_facts "signed zip demo/$<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  # cmake/ZorvMsi.cmake packs the programs (packaging/korekta-bloku.wxs).
  foreach(t ${zorv_programs})
    string(APPEND zorv_signing_facts "signed msi $<TARGET_FILE_NAME:${t}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/signing.txt CONTENT "${zorv_signing_facts}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(zorv_platform_name win64)
    set(CPACK_ZORV_MSI_ARCH x64)
  else()
    set(zorv_platform_name win32)
    set(CPACK_ZORV_MSI_ARCH x86)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  set(zorv_platform_name linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_NAME korekta-bloku)
set(CPACK_PACKAGE_VENDOR Zorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME korekta-bloku-${PROJECT_VERSION}-${zorv_platform_name})
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)

# What ships is checked on every build, which fails on a fault: on
# Windows, the stand-in exports exactly the 11 entry points, every image
# imports only DLLs that Windows takes from its known set and is built for
# ASLR and DEP, and the window program opens no console; on Linux, every
# program is position-independent, with full RELRO, a stack that is not
# executable and the stack protector. The tests run the same checks.
if(WIN32 AND CMAKE_OBJDUMP)
  set(zorv_pe_files $<TARGET_FILE:FMInterfaceDLL> $<TARGET_FILE:ppekk-sim>)
  foreach(p ${zorv_programs})
    list(APPEND zorv_pe_files $<TARGET_FILE:${p}>)
  endforeach()
  list(JOIN zorv_pe_files "|" zorv_pe_list)
  # The window program opens no console.
  set(zorv_gui_files)
  if(TARGET korekta-bloku)
    set(zorv_gui_files $<TARGET_FILE:korekta-bloku>)
  endif()
  set(zorv_check_pe ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DDLL=$<TARGET_FILE:FMInterfaceDLL>
      "-DFILES=${zorv_pe_list}" "-DGUI=${zorv_gui_files}" -P ${PROJECT_SOURCE_DIR}/cmake/CheckPe.cmake)
  add_custom_target(check_pe ALL COMMAND ${zorv_check_pe} VERBATIM)
  add_dependencies(check_pe FMInterfaceDLL ppekk-sim ${zorv_programs})
  if(ZORV_BUILD_TESTS)
    add_test(NAME windows_pe_exports_and_imports COMMAND ${zorv_check_pe})
    set_tests_properties(windows_pe_exports_and_imports PROPERTIES LABELS windows)
  endif()
elseif(NOT WIN32 AND CMAKE_READELF AND NOT ZORV_BUILD_FUZZ)
  set(zorv_elf_programs)
  foreach(p ${zorv_programs} ppekk-sim)
    list(APPEND zorv_elf_programs $<TARGET_FILE:${p}>)
  endforeach()
  list(JOIN zorv_elf_programs "|" zorv_elf_list)
  set(zorv_check_elf ${CMAKE_COMMAND} -DREADELF=${CMAKE_READELF} "-DPROGRAMS=${zorv_elf_list}"
      -DLIBRARIES=$<TARGET_FILE:FMInterfaceDLL> -P ${PROJECT_SOURCE_DIR}/cmake/CheckElf.cmake)
  add_custom_target(check_elf ALL COMMAND ${zorv_check_elf} VERBATIM)
  add_dependencies(check_elf FMInterfaceDLL ppekk-sim ${zorv_programs})
  if(ZORV_BUILD_TESTS)
    add_test(NAME elf_hardening COMMAND ${zorv_check_elf})
  endif()
endif()
