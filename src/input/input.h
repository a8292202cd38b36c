#pragma once
// Keyboard and joystick sensing: level bits read afresh from the BIOS
// key-state table, the FM board's SSG port or a joystick interface board.
#include <cstdint>

using InputBits = uint16_t;
constexpr InputBits IN_UP = 0x0001;
constexpr InputBits IN_DOWN = 0x0002;
constexpr InputBits IN_LEFT = 0x0004;
constexpr InputBits IN_RIGHT = 0x0008;
constexpr InputBits IN_ACCEL = 0x0010;
constexpr InputBits IN_BRAKE = 0x0020;
constexpr InputBits IN_SHIFT = 0x0040;
constexpr InputBits IN_QUIT = 0x0080;
constexpr InputBits IN_ESC = 0x0100;
// What drives a car: the arrows and both buttons.
constexpr InputBits IN_DRIVING = IN_UP | IN_DOWN | IN_LEFT | IN_RIGHT | IN_ACCEL | IN_BRAKE;

// joystick_detect results.
constexpr uint16_t JOY_NONE = 0;
constexpr uint16_t JOY_FM_BOARD = 1;
constexpr uint16_t JOY_PORT_BOARD = 2;

// joystick_detect modes.
constexpr uint16_t JOY_PROBE_FM = 0;
constexpr uint16_t JOY_ASSUME_FM = 1;
constexpr uint16_t JOY_NO_FM = 2;

extern InputBits input_bits;   // player one
extern InputBits input_bits2;  // second player: bits 0-5 only; read nowhere in the game
extern uint16_t fm_joystick_on;
extern uint16_t joy_board_port;

// Key-state table of the BIOS work area: scan code k is bit k % 8 of the
// byte at 0000:052Ah + k / 8.
constexpr uint16_t KEY_TABLE_OFFSET = 0x052A;
constexpr unsigned KEY_TABLE_BYTES = 16;

struct KeyScan {
    InputBits keys1;  // player one with IN_ESC
    InputBits keys2;  // second key set (always 0 in this program)
    uint16_t esc;     // 1 while ESC is held
};

uint16_t joystick_detect(uint16_t mode);
int input_poll();
int input_add_keys();
KeyScan scan_key_table();
// Player one's bits (with IN_ESC) of a copy of the key-state table: by the
// bits set in it, and by looking up each key of the game's list in turn.
InputBits keys_held(const uint8_t table[KEY_TABLE_BYTES]);
InputBits listed_keys_held(const uint8_t table[KEY_TABLE_BYTES]);
