# The driver's tests drive it alone on a fresh machine, with no game running
# (the game's top is linked for game_reset only).
target_link_libraries(test_sound PRIVATE zoltrax_sound)
