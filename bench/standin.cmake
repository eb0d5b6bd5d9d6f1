# Benchmarks against the stand-in library and the simulator.
if(TARGET FMInterfaceDLL AND TARGET zorv_asio AND UNIX)
  add_library(bench_sim STATIC SimLauncher.cpp)
  target_link_libraries(bench_sim PUBLIC zorv_wrapper zorv_config zorv_fm zorv_asio)
  # The tests' loopback helper (support/FreePort.h), header only.
  target_include_directories(bench_sim PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  zorv_warnings(bench_sim)

  add_executable(bench_bare_server bare_server.cpp)
  target_link_libraries(bench_bare_server PRIVATE zorv_asio)
  zorv_warnings(bench_bare_server)

  add_executable(bench_roundtrip bench_roundtrip.cpp)
  target_link_libraries(bench_roundtrip PRIVATE bench_sim benchmark::benchmark)
  zorv_warnings(bench_roundtrip)

  add_executable(bench_status bench_status.cpp)
  target_link_libraries(bench_status PRIVATE bench_sim zorv_cli benchmark::benchmark)
  zorv_warnings(bench_status)

  add_executable(bench_start_detection bench_start_detection.cpp)
  target_link_libraries(bench_start_detection PRIVATE bench_sim)
  zorv_warnings(bench_start_detection)

  add_dependencies(bench_roundtrip ppekk-sim FMInterfaceDLL bench_bare_server)
  add_dependencies(bench_start_detection ppekk-sim FMInterfaceDLL)
  add_dependencies(bench_status ppekk-sim FMInterfaceDLL)
endif()
