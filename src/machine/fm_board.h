#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "board_output.h"
#include "port_device.h"
#include "ssg.h"

namespace pc98 {

class Machine;

// The FM sound board's YM2203 (OPN): its SSG part, which sounds (registers
// 00h-0Dh, see Ssg) and carries the joysticks on its I/O ports. Port 188h: register select (write), status (read; bit 7 busy, never set
// here). Port 18Ah: data of the selected register. Register 07h bit 6 makes
// I/O port A (register 0Eh) an input, bit 7 port B (0Fh) an output; bit 6 of
// port B selects which joystick port A reads (0: stick 1, 1: stick 2). The
// joystick lines are active-low: an idle or unplugged stick reads 1s.
class FmBoard : public PortDevice {
public:
    static constexpr uint16_t kAddressPort = 0x188;
    static constexpr uint16_t kDataPort = 0x18A;
    static constexpr uint8_t kMixer = 0x07;
    static constexpr uint8_t kPortA = 0x0E;
    static constexpr uint8_t kPortB = 0x0F;

    // Joystick lines, active-high as the host gives them.
    static constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08;
    static constexpr uint8_t kTrigger1 = 0x10, kTrigger2 = 0x20;

    explicit FmBoard(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    // stick 0 or 1.
    void set_stick(int stick, uint8_t lines);
    uint8_t reg(uint8_t n) const { return regs_[n & 0x0F]; }
    // The sound; register writes reach it at the machine time they are made.
    Ssg& ssg() { return ssg_; }
    // The line level the chip's sound becomes on the board.
    BoardOutput& output() { return output_; }
    // From now on the sound registers' writes are appended to `steps`
    // instead of reaching the board's chip, which stands as it is: a copy
    // of the chip made now, played the steps, makes the sound the board's
    // would have (null: the chip hears them again).
    void keep_writes(std::vector<SsgStep>* steps) { kept_ = steps; }

private:
    uint8_t port_a() const;

    Machine& machine_;
    Ssg ssg_;
    BoardOutput output_;
    std::vector<SsgStep>* kept_ = nullptr;
    std::array<uint8_t, 16> regs_{};
    std::array<uint8_t, 2> sticks_{};
    uint8_t address_ = 0;
};

}  // namespace pc98
