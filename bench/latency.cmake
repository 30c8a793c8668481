# The whole client (the real main window) against korzgw, which the bench
# starts itself with the tests' helpers; beside it QuickFIX/C++ on both ends,
# whose headers need C++14 and so stay in a library of their own.
add_library(bench_latency_quickfix STATIC ${CMAKE_CURRENT_SOURCE_DIR}/latency/QuickFixPair.cpp)
target_include_directories(bench_latency_quickfix PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
target_link_libraries(bench_latency_quickfix PRIVATE PkgConfig::QUICKFIX)
set_target_properties(bench_latency_quickfix PROPERTIES CXX_STANDARD 14)
target_compile_options(bench_latency_quickfix PRIVATE -Wno-deprecated)
target_sources(bench_latency PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_latency PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
  ${PROJECT_SOURCE_DIR}/tests/common ${PROJECT_SOURCE_DIR}/tests/e2e
  ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_latency PRIVATE bench_latency_quickfix korzcore korzadmin korzdesk_fra
  korzdesk_irs korzdesk_bondforward korzdesk_bondoption korz_test_support Qt6::Widgets)
target_compile_definitions(bench_latency PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_latency korzgw dllkorzclir)
