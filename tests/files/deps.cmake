# The round-trip tests build packs with the writer library of the pack
# builder; the command test runs the builder itself.
target_link_libraries(test_files PRIVATE zoltrax_pack_writer)
add_dependencies(test_files zoltrax_pack zoltrax_data)  # the sweep test reads the game's pack
target_compile_definitions(test_files PRIVATE ZOLTRAX_PACK_COMMAND="$<TARGET_FILE:zoltrax_pack>")
