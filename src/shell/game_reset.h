#pragma once
// Every global of the game and its library put back as a new process has
// it, folder by folder from the bottom: for a new machine in the same
// process (the tests, the fuzz targets). What the previous machine had
// installed (vectors, the pack's handler, heap blocks) is forgotten, not
// undone.
void game_reset();
