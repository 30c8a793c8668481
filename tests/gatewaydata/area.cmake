# korzgw's own builders make the sample files that these tests load with the
# client's objects.
target_link_libraries(${target} PRIVATE korzgw_lib)
