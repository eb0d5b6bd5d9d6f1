# What ships: install() rules, a CPack archive and, on Windows, a Windows
# Installer package.
#
#   korekta-bloku-<version>-<platform>.zip / .tar.gz
#     korekta, korekta-bloku      the programs; the vendor's interface
#                                 library goes next to them
#     README.txt                  for the technician
#     demo/                       the same programs with our stand-in
#                                 interface library and ppekk-sim, kept
#                                 apart so the vendor's library is never
#                                 shadowed by ours
#   korekta-bloku-<version>-x86.msi / -x64.msi (cmake/ZorvMsi.cmake)
#     the programs and README.txt, installed into C:\ZORV\KorektaBloku;
#     never the demo
set(zorv_programs korekta)
if(TARGET korekta-bloku)
  list(APPEND zorv_programs korekta-bloku)
endif()
install(TARGETS ${zorv_programs} RUNTIME DESTINATION .)
install(TARGETS ${zorv_programs} ppekk-sim RUNTIME DESTINATION demo)
install(TARGETS FMInterfaceDLL
  RUNTIME DESTINATION demo
  LIBRARY DESTINATION demo
  ARCHIVE DESTINATION lib EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/README.txt DESTINATION .)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # After the zip, cmake/ZorvMsi.cmake packs the same staged files with wixl.
  # (CPack's External generator would leave a metadata .json beside them.)
  set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/ZorvMsi.cmake)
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

# Windows: the stand-in exports exactly the 11 entry points, and nothing we
# ship needs a DLL beyond Windows' own. `check_pe` runs it on any Windows
# build; the tests run it too.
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
  add_custom_target(check_pe COMMAND ${zorv_check_pe} VERBATIM)
  add_dependencies(check_pe FMInterfaceDLL ppekk-sim ${zorv_programs})
  if(ZORV_BUILD_TESTS)
    add_test(NAME windows_pe_exports_and_imports COMMAND ${zorv_check_pe})
    set_tests_properties(windows_pe_exports_and_imports PROPERTIES LABELS windows)
  endif()
endif()
