# QuickFIX's headers need C++14; the bench reads the project's data/ziravor.ini.
target_link_libraries(bench_recordconv PRIVATE PkgConfig::QUICKFIX)
set_target_properties(bench_recordconv PROPERTIES CXX_STANDARD 14)
target_compile_definitions(bench_recordconv PRIVATE KORZ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
