/*
 * Finds a joystick and merges its lines with the keyboard into the input bits. joystick_detect
 * comes first: it sets joy_board_port or fm_joystick_on, and input_poll reads the sticks according
 * to those two. input_poll replaces the bits, while input_add_keys adds held keys to them.
 */
#include "fm/fm_access.h"
#include "input/input.h"
#include "machine/bus.h"

namespace {

constexpr uint16_t kBoardBases[] = {0xE3E0, 0xE5E0, 0xE7E0};
constexpr unsigned kFmProbeReads = 256;

constexpr uint8_t kSelectStick1 = 0x80;
constexpr uint8_t kSelectStick2 = 0xC0;
constexpr uint8_t kLineBits = 0x3F;  // up, down, left, right, trigger 1, trigger 2

constexpr uint8_t kBoardStrobe = 0x30;

// A board is recognised by bit 7 of its two ports, which must swap: set then clear after writing
// 0x40, clear then set after 0x80. A port stuck at one value fails.
bool board_answers(uint16_t base) {
    const uint16_t second = uint16_t(base + 2);
    outportb(base, 0x40);
    if (!(inportb(base) & 0x80) || (inportb(second) & 0x80)) return false;
    outportb(base, 0x80);
    return !(inportb(base) & 0x80) && (inportb(second) & 0x80);
}

// Reads of 0xFF throughout are taken as no board; one other value is enough to accept it.
bool fm_board_answers() {
    for (unsigned i = 0; i < kFmProbeReads; ++i)
        if (inportb(FM_ADDRESS_PORT) != 0xFF) return true;
    return false;
}

void restore_interrupts(bool was_enabled) {
    if (was_enabled) enable();
}

// The lines are active-low.
InputBits fm_stick(uint8_t select) {
    fm_write(SSG_PORT_B, select);
    // Selects port A for the read that follows.
    outportb(FM_ADDRESS_PORT, SSG_PORT_A);
    return InputBits(~inportb(FM_DATA_PORT) & kLineBits);
}

InputBits board_stick(uint16_t port) {
    outportb(joy_board_port, kBoardStrobe);
    return InputBits(~inportb(port) & kLineBits);
}

}  // namespace

uint16_t joystick_detect(uint16_t mode) {
    // The first base that answers wins, and an interface board is preferred to the FM board in any
    // mode.
    for (uint16_t base : kBoardBases) {
        if (board_answers(base)) {
            joy_board_port = base;
            fm_joystick_on = 0;
            return JOY_PORT_BOARD;
        }
    }
    joy_board_port = 0;
    if (mode >= JOY_NO_FM || (mode == JOY_PROBE_FM && !fm_board_answers())) {
        fm_joystick_on = 0;
        return JOY_NONE;
    }

    // Port B drives the stick select, port A reads the lines.
    ssg_mixer_write(SSG_MIXER_PORT_BITS, SSG_MIXER_PORT_B_OUTPUT);
    fm_joystick_on = 1;
    return JOY_FM_BOARD;
}

int input_poll() {
    const KeyScan keys = scan_key_table();
    InputBits stick1 = 0;
    InputBits stick2 = keys.keys2;
    if (fm_joystick_on) {
        // Selecting and reading a stick takes several port accesses, which an interrupt using the
        // same ports could upset. The earlier interrupt state is put back, not simply enabled.
        const bool was_enabled = interrupts_enabled();
        disable();
        stick1 = fm_stick(kSelectStick1);
        stick2 = InputBits(stick2 | fm_stick(kSelectStick2));
        restore_interrupts(was_enabled);
    }
    if (joy_board_port != 0)
        stick1 = InputBits(stick1 | board_stick(joy_board_port) | board_stick(uint16_t(joy_board_port + 2)));
    input_bits = InputBits(keys.keys1 | stick1);
    input_bits2 = stick2;
    return keys.esc;
}

int input_add_keys() {
    const KeyScan keys = scan_key_table();
    input_bits = InputBits(input_bits | keys.keys1);
    input_bits2 = InputBits(input_bits2 | keys.keys2);
    return keys.esc;
}
