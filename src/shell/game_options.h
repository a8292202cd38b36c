#pragma once
#include <cstdint>

// The game-wide settings, set once from the command line by game_main.
struct GameOptions {
    int16_t opponent_count = 3;    // program-driven cars, 0..3
    bool show_logos = true;
    bool input_monitor = false;
    uint16_t confirm_mask = 0x0010;  // IN_ACCEL
    uint16_t cancel_mask = 0x0020;   // IN_BRAKE
};

extern GameOptions game_options;
