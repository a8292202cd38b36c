# The sound driver is its own library, not yet linked into the game.
target_link_libraries(test_sound PRIVATE zoltrax_sound)
