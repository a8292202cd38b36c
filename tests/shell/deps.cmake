# The start-up and end-to-end runs use the built program with its pack.
if(TARGET zoltrax)
  add_dependencies(test_shell zoltrax)
endif()
target_compile_definitions(test_shell PRIVATE ZOLTRAX_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/shell/golden")
