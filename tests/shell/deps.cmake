# The start-up and end-to-end runs use the built program with its pack.
if(TARGET zoltrax)
  add_dependencies(test_shell zoltrax)
endif()
target_compile_definitions(test_shell PRIVATE ZOLTRAX_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shell/golden")
# The program's own runs (start-up, golden replays, the soak) go through the
# headless harness, which is the host's.
target_link_libraries(test_shell PRIVATE zoltrax_host_monitor)
