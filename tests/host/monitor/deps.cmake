# The checksums and the PNG files are checked against zlib's.
find_package(ZLIB REQUIRED)
target_link_libraries(test_host_monitor PRIVATE ZLIB::ZLIB)
