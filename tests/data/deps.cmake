# The data tests read the built program's pack and members, and run the
# generators again to see that they give the same bytes.
add_dependencies(test_data zoltrax zoltrax_artgen zoltrax_fontgen zoltrax_coursegen zoltrax_bookgen)
target_compile_definitions(test_data PRIVATE
  ZOLTRAX_ARTGEN="$<TARGET_FILE:zoltrax_artgen>"
  ZOLTRAX_FONTGEN="$<TARGET_FILE:zoltrax_fontgen>"
  ZOLTRAX_COURSEGEN="$<TARGET_FILE:zoltrax_coursegen>"
  ZOLTRAX_BOOKGEN="$<TARGET_FILE:zoltrax_bookgen>")
# The members are read back through the course and record book loaders.
target_link_libraries(test_data PRIVATE zoltrax_course)
