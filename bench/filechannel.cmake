# The library's file channel and the client's transfer thread against korzgw,
# which the bench starts itself with the tests' helpers.
target_sources(bench_filechannel PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_filechannel PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_filechannel PRIVATE korzcore)
target_compile_definitions(bench_filechannel PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_filechannel korzgw)
