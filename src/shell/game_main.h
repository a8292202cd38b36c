#pragma once

// The game's entry routine. argv[0] is the program's full path; the host
// options are already taken out. It ends the program through DOS function
// 4Ch (game_exit) and never returns normally.
int game_main(int argc, char* argv[]);
