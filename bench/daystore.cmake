# korzgw (started with the tests' helper) and its control port.
target_sources(bench_daystore PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_daystore PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway)
target_compile_definitions(bench_daystore PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_daystore korzgw)
