# The record book tests run on the course tests' prepared machine, and check
# that a course whose definition the book rejects does not load its map.
target_link_libraries(test_records PRIVATE zoltrax_course)
