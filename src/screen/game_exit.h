#pragma once
#include <cstdint>

// BIOS work byte whose bit 5 is set while the game runs.
constexpr uint16_t BIOS_GAME_FLAGS = 0x0500;
constexpr uint8_t GAME_RUNNING_BIT = 0x20;

// Puts the machine back as it was found, prints the banner and the message
// for `code`, and ends the program with the code's low 8 bits.
[[noreturn]] void game_exit(int16_t code);

// The console text game_exit writes: the banner, then the message for the
// code (empty for 0), each line ending in CR LF, code page 932.
const char* exit_banner();
const char* exit_message(int16_t code);
