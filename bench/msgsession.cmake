# QuickFIX/C++ as the echo acceptor and the initiator beside the library (its
# headers need C++14); the library's exports, with the project's record-layout
# profile.
target_link_libraries(bench_msgsession PRIVATE PkgConfig::QUICKFIX)
set_target_properties(bench_msgsession PROPERTIES CXX_STANDARD 14)
target_compile_definitions(bench_msgsession PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(bench_msgsession PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
