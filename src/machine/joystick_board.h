#pragma once
#include <array>
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// A joystick interface board with two stick ports at P and P + 2. A write
// to P chooses what both ports read: 40h and 80h are the board's identity
// handshake (40h: bit 7 set at P and clear at P + 2; 80h: the reverse), 30h
// the stick lines, active-low in bits 0-5.
class JoystickBoard : public PortDevice {
public:
    static constexpr uint8_t kProbeHigh = 0x40;
    static constexpr uint8_t kProbeLow = 0x80;
    static constexpr uint8_t kReadSticks = 0x30;

    explicit JoystickBoard(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    // port 0 (P) or 1 (P + 2); lines active-high as in FmBoard.
    void set_stick(int port, uint8_t lines);
    uint16_t base() const { return base_; }

private:
    uint16_t base_;
    uint8_t command_ = 0;
    std::array<uint8_t, 2> sticks_{};
};

}  // namespace pc98
