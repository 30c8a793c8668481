# QuickFIX/C++ as the independent peer; its headers need C++14, and the
# flags of korzgw's tests (whose precompiled headers these share).
target_link_libraries(${target} PRIVATE PkgConfig::QUICKFIX)
set_target_properties(${target} PROPERTIES CXX_STANDARD 14)
target_compile_options(${target} PRIVATE -Wno-deprecated)
