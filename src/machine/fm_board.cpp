/*
 * Answers the board's two ports: an address write selects a register, a data write stores its
 * value and passes sound registers on with the machine time, either to the SSG or to the kept
 * list. Reads give back the stored values, except that port A as an input shows the selected
 * joystick.
 */
#include "fm_board.h"

#include "machine.h"
#include "retrace_clock.h"

namespace pc98 {

FmBoard::FmBoard(Machine& machine) : machine_(machine) {
    machine.map_port(kAddressPort, this);
    machine.map_port(kDataPort, this);
    ssg_.set_listener(&output_);
    regs_[kMixer] = 0xBF;  // tone and noise off, port A input, port B output
    ssg_.write(kMixer, regs_[kMixer], Ssg::Duration{0});
}

void FmBoard::out(uint16_t port, uint8_t value) {
    if (port == kAddressPort)
        address_ = value;
    else if (address_ < 0x10) {
        regs_[address_] = value;
        if (address_ >= Ssg::kSoundRegisters) return;
        if (kept_)
            kept_->push_back({machine_.clock().now(), address_, value});
        else
            ssg_.write(address_, value, machine_.clock().now());
    }
}

uint8_t FmBoard::in(uint16_t port) {
    if (port == kAddressPort) return 0x00;  // status: not busy, no timer flags
    if (address_ >= 0x10) return 0xFF;
    if (address_ == kPortA && !(regs_[kMixer] & 0x40)) return port_a();
    return regs_[address_];
}

uint8_t FmBoard::port_a() const {
    const int stick = (regs_[kPortB] & 0x40) ? 1 : 0;
    // Trigger 1 alone (10h) inverts to 2Fh in the six line bits and reads as EFh with the top two
    // set.
    return uint8_t(~sticks_[stick & 1] & 0x3F) | 0xC0;
}

void FmBoard::set_stick(int stick, uint8_t lines) {
    if (stick == 0 || stick == 1) sticks_[size_t(stick)] = lines & 0x3F;
}

}  // namespace pc98
