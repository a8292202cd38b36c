# The race runs on the built program's data pack and record book.
if(TARGET zoltrax)
  add_dependencies(test_race zoltrax)
endif()
