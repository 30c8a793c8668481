# The stub bench (stub/) is a program of its own, which the tests run under
# the names of the ways a bench ends; it ends through bench/Verdict.h.
get_target_property(bench_test_sources ${target} SOURCES)
list(FILTER bench_test_sources EXCLUDE REGEX "/stub/")
set_target_properties(${target} PROPERTIES SOURCES "${bench_test_sources}")
add_executable(korz_stub_bench ${CMAKE_CURRENT_LIST_DIR}/stub/StubBench.cpp)
target_include_directories(korz_stub_bench PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(korz_stub_bench PRIVATE benchmark::benchmark)
set_target_properties(korz_stub_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_dependencies(${target} korz_stub_bench)
# The library tests' temporary folder; the build's own list of its benches
# (bench/CMakeLists.txt), which a build without benches does not write.
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../ut)
target_compile_definitions(${target} PRIVATE
  KORZ_STUB_BENCH="$<TARGET_FILE:korz_stub_bench>"
  KORZ_BENCH_LIST="${CMAKE_BINARY_DIR}/bench/benches.txt"
  KORZ_BENCHES_BUILT=$<BOOL:${KORZ_BENCHES}>)
# bench/'s own headers, which the tests of their pieces include.
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_link_libraries(${target} PRIVATE benchmark::benchmark)
