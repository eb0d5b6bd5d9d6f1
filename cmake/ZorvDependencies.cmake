# The header-only libraries: standalone Asio (the stand-ins), CLI11 (the
# command lines) and nlohmann/json (korekta --json and its tests). Found as
# headers, so a cross build takes its own copies from the find root
# (scripts/win-deps.sh) and never /usr/include.
find_package(Threads REQUIRED)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(zorv_asio INTERFACE)
target_include_directories(zorv_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
target_compile_definitions(zorv_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(zorv_asio INTERFACE Threads::Threads)
if(WIN32)
  # Asio's select reactor in place of its I/O completion ports, whose
  # accept imports MSWSOCK.DLL: no known DLL, so a copy beside the demo's
  # programs would be loaded. A few sockets at a time need nothing more.
  target_compile_definitions(zorv_asio INTERFACE ASIO_DISABLE_IOCP)
  target_link_libraries(zorv_asio INTERFACE ws2_32)
endif()

find_path(CLI11_INCLUDE_DIR CLI/CLI.hpp REQUIRED)
add_library(zorv_cli11 INTERFACE)
target_include_directories(zorv_cli11 SYSTEM INTERFACE ${CLI11_INCLUDE_DIR})

find_path(NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
add_library(zorv_json INTERFACE)
target_include_directories(zorv_json SYSTEM INTERFACE ${NLOHMANN_JSON_INCLUDE_DIR})
