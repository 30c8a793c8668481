# QuickFIX/C++ as the independent peer; its headers need C++14.
target_link_libraries(${target} PRIVATE PkgConfig::QUICKFIX)
set_target_properties(${target} PROPERTIES CXX_STANDARD 14)
