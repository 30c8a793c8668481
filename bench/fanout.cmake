# korzgw (started with the tests' helper) and a QuickFIX/C++ acceptor fanning
# out to rooms of library clients; korzgw's own conversion prebuilds the
# acceptor's message. QuickFIX's headers need C++14.
target_sources(bench_fanout PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_fanout PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_fanout PRIVATE korzgw_stores PkgConfig::QUICKFIX)
set_target_properties(bench_fanout PROPERTIES CXX_STANDARD 14)
target_compile_options(bench_fanout PRIVATE -Wno-deprecated)
target_compile_definitions(bench_fanout PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_fanout korzgw)
