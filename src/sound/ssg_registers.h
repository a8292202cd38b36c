#pragma once
// The SSG's registers as the driver writes them: through the FM board's
// ports, each register select and access with interrupts disabled, and a
// register written only when its value changes.
#include <cstdint>

#include "fm/fm_access.h"

// What each sound register holds as last written, SSG_HELD set beside the
// value; 0 for a register not written since ssg_forget.
constexpr uint16_t SSG_HELD = 0x100;
extern uint16_t ssg_held[SSG_SOUND_REGISTERS];

// The board's status port reads FFh where no board is fitted.
bool ssg_board_answers();
// Forgets what the registers hold: the next writes all go out.
void ssg_forget();
// Writes the register and notes its value.
void ssg_write(uint8_t reg, uint8_t value);
// Inline: the driver sets every register each tick, and few change.
inline void ssg_set(uint8_t reg, uint8_t value) {
    if (ssg_held[reg] == (SSG_HELD | value)) return;
    ssg_write(reg, value);
}
// Register 07h bits 0-5 (tone and noise off per channel); bits 6-7, the
// I/O port directions the joystick code sets, are read back and kept.
void ssg_set_mixer(uint8_t sound_bits);
