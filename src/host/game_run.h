#pragma once
#include <string>
#include <vector>

#include "host/harness.h"
#include "machine/machine.h"

// Runs the game on a machine that has its monitor: hands the game's `main`
// the program's path and the game's words, and gives the process exit code
// however the run ends (the game's return, its DOS exit, a host stop). A
// DOS exit on a missing or refused file says on standard error where the
// game looked. The WAV file gets the sound up to the end.
int run_game(pc98::Machine& machine, Harness& harness, const std::string& program_path,
             const std::vector<std::string>& game_words);
