# The whole client (the main window, the bond forward trade window and the
# quote load generator) against korzgw, which the bench starts itself.
target_sources(bench_quoteload PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway/GatewayProcess.cpp)
target_include_directories(bench_quoteload PRIVATE ${PROJECT_SOURCE_DIR}/tests/common
  ${PROJECT_SOURCE_DIR}/tests/e2e ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_quoteload PRIVATE korzcore korzadmin korzdesk_fra korzdesk_irs
  korzdesk_bondforward korzdesk_bondoption korz_test_support Qt6::Widgets)
target_compile_definitions(bench_quoteload PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  KORZ_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
add_dependencies(bench_quoteload korzgw dllkorzclir)
