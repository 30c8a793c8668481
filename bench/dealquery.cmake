# The whole client (the real main window and the four desks' deal queries)
# against korzgw, which the bench starts itself with the tests' helpers.
target_sources(bench_dealquery PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_dealquery PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/e2e ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_dealquery PRIVATE korzcore korzadmin korzdesk_fra korzdesk_irs
  korzdesk_bondforward korzdesk_bondoption korz_test_support Qt6::Widgets)
target_compile_definitions(bench_dealquery PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_dealquery korzgw dllkorzclir)
