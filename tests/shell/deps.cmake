# The start-up and end-to-end runs use the built program with its pack.
if(TARGET zoltrax)
  add_dependencies(test_shell zoltrax)
endif()
