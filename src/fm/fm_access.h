#pragma once
// The FM sound board (YM2203) as the joystick code and the sound driver
// reach it: its two ports, register access through them, and the SSG
// registers both use. Register 07h has two owners: bits 0-5 switch the
// three channels' tone and noise off (the sound driver's), bits 6-7 set the
// directions of the SSG's I/O ports A and B (the joystick code's).
#include <cstdint>

// Register select and status (read), data.
constexpr uint16_t FM_ADDRESS_PORT = 0x188;
constexpr uint16_t FM_DATA_PORT = 0x18A;

constexpr uint8_t SSG_MIXER = 0x07;
constexpr uint8_t SSG_MIXER_SOUND_BITS = 0x3F;     // tone off A-C (bits 0-2), noise off A-C (bits 3-5)
constexpr uint8_t SSG_MIXER_PORT_A_OUTPUT = 0x40;  // clear: port A reads
constexpr uint8_t SSG_MIXER_PORT_B_OUTPUT = 0x80;  // set: port B drives
constexpr uint8_t SSG_MIXER_PORT_BITS = SSG_MIXER_PORT_A_OUTPUT | SSG_MIXER_PORT_B_OUTPUT;
constexpr uint8_t SSG_PORT_A = 0x0E;
constexpr uint8_t SSG_PORT_B = 0x0F;
// Registers 00h up to the I/O ports make the sound.
constexpr uint8_t SSG_SOUND_REGISTERS = SSG_PORT_A;

// Each waits for the board to be ready before the select and the access.
void fm_write(uint8_t reg, uint8_t value);
uint8_t fm_read(uint8_t reg);

// Writes the bits of register 07h that `owner` masks (SSG_MIXER_SOUND_BITS
// or SSG_MIXER_PORT_BITS) as `bits`, the other owner's read back and kept,
// with interrupts disabled from the read to the write. Gives the value
// written.
uint8_t ssg_mixer_write(uint8_t owner, uint8_t bits);
