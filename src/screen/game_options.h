#pragma once
#include <cstdint>

#include "input/input.h"

// The game-wide settings, set once from the command line by game_main.
struct GameOptions {
    int16_t opponent_count = 3;  // program-driven cars, 0..3
    bool show_logos = true;
    bool input_monitor = false;
    uint16_t confirm_mask = IN_ACCEL;
    uint16_t cancel_mask = IN_BRAKE;
};

extern GameOptions game_options;

// Sets the defaults and applies the options among argv[1..argc-1]: a word
// starting with "-" or "/" whose second character is one of r, c<digit>, d, l.
void parse_options(int argc, char* argv[]);
