# The driver's tests drive it alone on a fresh machine, without the game.
target_link_libraries(test_sound PRIVATE zoltrax_sound)
