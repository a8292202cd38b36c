#pragma once
// The SSG's registers as the driver writes them: through the FM board's
// ports, each register select and access with interrupts disabled, and a
// register written only when its value changes.
#include <cstdint>

// The board's status port reads FFh where no board is fitted.
bool ssg_board_answers();
// Forgets what the registers hold: the next writes all go out.
void ssg_forget();
void ssg_set(uint8_t reg, uint8_t value);
// Register 07h bits 0-5 (tone and noise off per channel); bits 6-7, the
// I/O port directions the joystick code sets, are read back and kept.
void ssg_set_mixer(uint8_t sound_bits);
