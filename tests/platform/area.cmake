# The archive tests write gzip files with stored names of their own.
find_package(ZLIB REQUIRED)
target_link_libraries(${target}_model PRIVATE ZLIB::ZLIB)
