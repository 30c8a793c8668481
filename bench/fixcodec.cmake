# QuickFIX's headers need C++14.
target_link_libraries(bench_fixcodec PRIVATE PkgConfig::QUICKFIX)
set_target_properties(bench_fixcodec PROPERTIES CXX_STANDARD 14)
