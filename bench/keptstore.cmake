# korzgw's exchange in the bench's own process, on a store of its own.
target_include_directories(bench_keptstore PRIVATE ${PROJECT_SOURCE_DIR}/tests/gateway)
target_link_libraries(bench_keptstore PRIVATE korzgw_lib)
set_target_properties(bench_keptstore PROPERTIES CXX_STANDARD 14)
target_compile_options(bench_keptstore PRIVATE -Wno-deprecated)
target_compile_definitions(bench_keptstore PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
