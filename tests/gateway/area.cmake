target_link_libraries(${target} PRIVATE korzgw_lib)
# QuickFIX's headers (the initiator of the acceptor test) need C++14.
set_target_properties(${target} PROPERTIES CXX_STANDARD 14)
target_compile_options(${target} PRIVATE -Wno-deprecated)
target_link_libraries(${target} PRIVATE PkgConfig::QUICKFIX)
add_dependencies(${target} korzgw)
# The library's conversion test helpers, to compare korzgw's conversion with
# the library's.
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../fix)
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../fix/FixTestSupport.cpp)
add_dependencies(${target} korzgw-ctl)
