include(GoogleTest)

# zorv_test_pch(target libs)
# The test framework's headers, compiled once for every test program: the
# first call makes zorv_test_pch, a program of nothing that holds the
# precompiled header, and each test program reuses it. A precompiled header
# serves only code built with the same code-generation flags; Qt asks for
# position-independent code (-fPIC) where the other programs are -fPIE, so
# a program that links Qt keeps a header of its own. The compiler refuses a
# header that does not fit (-Winvalid-pch, an error here).
set(ZORV_TEST_PCH_HEADERS <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <filesystem> <chrono> <memory>
  <functional>)
function(zorv_test_pch target libs)
  # MinGW's GCC 12, given the header, reports std::string's inlined copies
  # in the tests as out of bounds (-Warray-bounds; cf. GCC bug 105329 in
  # ZorvWarnings.cmake): there the tests parse the headers themselves.
  if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    return()
  endif()
  if(libs MATCHES "Qt6::|_qt")
    target_precompile_headers(${target} PRIVATE ${ZORV_TEST_PCH_HEADERS})
    return()
  endif()
  if(NOT TARGET zorv_test_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/TestPch.cpp CONTENT "int main() { return 0; }\n")
    add_executable(zorv_test_pch ${PROJECT_BINARY_DIR}/generated/TestPch.cpp)
    zorv_warnings(zorv_test_pch)
    target_link_libraries(zorv_test_pch PRIVATE GTest::gmock GTest::gtest)
    target_precompile_headers(zorv_test_pch PRIVATE ${ZORV_TEST_PCH_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM zorv_test_pch)
endfunction()

# zorv_add_test(NAME name SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s]
#               [RESOURCE_LOCK name])
# One test executable, registered with CTest test by test. Tests that hold
# the same RESOURCE_LOCK never run at the same time. Its main (see
# tests/support/TestMain.cpp) points ZORV_TEST_TMP at a temp folder of its
# own, ZORV_BIN_DIR at the built programs, and Qt at the offscreen platform.
# A cross build runs them through CMAKE_CROSSCOMPILING_EMULATOR (wine64, or
# the 32-bit wine of scripts/wine32.sh for i686).
function(zorv_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;RESOURCE_LOCK" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  zorv_warnings(${T_NAME})
  target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_compile_definitions(${T_NAME} PRIVATE ZORV_TEST_NAME="${T_NAME}")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zorv_test_support GTest::gmock GTest::gtest)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  zorv_test_pch(${T_NAME} "${T_LIBS}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # A list does not survive the trip into the generated test script, so
  # each test carries its program's first label.
  set(label unlabelled)
  if(T_LABELS)
    list(GET T_LABELS 0 label)
  endif()
  set(lock)
  if(T_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${T_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} LABELS ${label} ${lock})
endfunction()
