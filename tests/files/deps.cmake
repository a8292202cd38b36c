# The round-trip tests build packs with the writer library of the pack builder.
target_link_libraries(test_files PRIVATE zoltrax_pack_writer)
