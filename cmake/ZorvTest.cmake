include(GoogleTest)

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
