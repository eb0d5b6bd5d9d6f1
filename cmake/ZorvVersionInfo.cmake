# One version identity for every Windows file that ships:
#
#   zorv_version_info(TARGET DESCRIPTION "text" [MANIFEST file])
#
# gives TARGET the version resource of src/VersionInfo.rc.in: FileVersion
# and ProductVersion the project's MAJOR.MINOR.PATCH.0, ProductName "Korekta
# Bloku", CompanyName "Zorv", the FileDescription given, OriginalFilename the
# file's own name; and MANIFEST, when given, as its application manifest
# (resource 1 of type RT_MANIFEST). Nothing on other platforms.
function(zorv_version_info target)
  cmake_parse_arguments(arg "" "DESCRIPTION;MANIFEST" "" ${ARGN})
  if(NOT WIN32)
    return()
  endif()
  if(NOT arg_DESCRIPTION)
    message(FATAL_ERROR "zorv_version_info(${target}): DESCRIPTION is required")
  endif()
  set(ZORV_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${ZORV_VERSION_PATCH},0)
  set(ZORV_VERSION_DOTS ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${ZORV_VERSION_PATCH}.0)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(ZORV_FILE_TYPE VFT_DLL)
  else()
    set(ZORV_FILE_TYPE VFT_APP)
  endif()
  set(ZORV_FILE_DESCRIPTION "${arg_DESCRIPTION}")
  set(ZORV_INTERNAL_NAME "$<TARGET_FILE_BASE_NAME:${target}>")
  set(ZORV_ORIGINAL_FILENAME "$<TARGET_FILE_NAME:${target}>")
  set(ZORV_MANIFEST_RESOURCE "")
  if(arg_MANIFEST)
    get_filename_component(manifest "${arg_MANIFEST}" ABSOLUTE)
    set(ZORV_MANIFEST_RESOURCE "// The application manifest.\n1 24 \"${manifest}\"")
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/version-info)
  # The file's name is known only when the build is generated.
  configure_file(${PROJECT_SOURCE_DIR}/src/VersionInfo.rc.in ${dir}/${target}.rc.in @ONLY)
  file(GENERATE OUTPUT ${dir}/${target}.rc INPUT ${dir}/${target}.rc.in)
  target_sources(${target} PRIVATE ${dir}/${target}.rc)
  if(arg_MANIFEST)
    set_property(SOURCE ${dir}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${manifest})
  endif()
endfunction()
