/*
 * Answers port reads according to the last byte written to the base port, from fixed probe values
 * or the stored stick lines.
 */
#include "joystick_board.h"

#include "machine.h"

namespace pc98 {

JoystickBoard::JoystickBoard(Machine& machine) : base_(machine.config().joystick_board_base) {
    machine.map_port(base_, this);
    machine.map_port(uint16_t(base_ + 2), this);
}

void JoystickBoard::out(uint16_t port, uint8_t value) {
    if (port == base_) command_ = value;
}

uint8_t JoystickBoard::in(uint16_t port) {
    const bool second = port != base_;
    switch (command_) {
    case kProbeHigh: return second ? 0x7F : 0xFF;
    case kProbeLow: return second ? 0xFF : 0x7F;
    case kReadSticks: return uint8_t(~sticks_[second ? 1 : 0] & 0x3F) | 0xC0;
    default: return 0xFF;
    }
}

void JoystickBoard::set_stick(int port, uint8_t lines) {
    if (port == 0 || port == 1) sticks_[size_t(port)] = lines & 0x3F;
}

}  // namespace pc98
