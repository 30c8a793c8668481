# Whole-system runs start korzgw themselves on free loopback ports.
target_sources(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../gateway/GatewayProcess.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../gateway)
add_dependencies(${target} korzgw dllkorzclir)
# korzgw's file-channel framing, for the proxy that stands before its file port.
target_link_libraries(${target} PRIVATE korzgw_lib)
