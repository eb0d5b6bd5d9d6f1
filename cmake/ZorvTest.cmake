include(GoogleTest)

# zorv_add_test(NAME name SOURCES ... [LIBS ...] [ENV VAR=VALUE ...] [LABELS ...])
# One test executable, registered with CTest test by test. Each test gets a
# private temp folder in ZORV_TEST_TMP and runs headless.
function(zorv_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  zorv_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen" "ZORV_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp/${T_NAME}"
          "ZORV_BIN_DIR=${CMAKE_BINARY_DIR}/bin" ${T_ENV})
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT} LABELS "${T_LABELS}")
endfunction()
