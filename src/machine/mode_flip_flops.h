#pragma once
#include <array>
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// Port 68h, the text display's mode flip-flops: bits 3-1 of a value pick one
// of eight flip-flops, bit 0 is its new state.
//   0 (00h/01h): attribute bit 4 draws a vertical line (0) or selects simple graphics (1)
//   1 (02h/03h): colour (0) / monochrome (1)
//   2 (04h/05h): 80 (0) / 40 (1) columns
//   3 (06h/07h): character font 6 x 8 (0) / 7 x 13 (1)
//   4 (08h/09h): 200-line (0) / 400-line (1) graphics
//   5 (0Ah/0Bh): character generator code access (0) / dot access (1)
//   6 (0Ch/0Dh): memory switch write protect
//   7 (0Eh/0Fh): display off (0) / on (1)
class ModeFlipFlops : public PortDevice {
public:
    static constexpr int kSimpleGraphics = 0;
    static constexpr int kCgDotAccess = 5;
    static constexpr int kDisplayOn = 7;

    explicit ModeFlipFlops(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    bool flip_flop(int n) const { return state_[n & 7]; }
    bool cg_dot_access() const { return state_[kCgDotAccess]; }
    bool simple_graphics() const { return state_[kSimpleGraphics]; }
    // Change counter: bumped when a flip-flop changes state.
    uint32_t version() const { return version_; }

private:
    std::array<bool, 8> state_{};
    uint32_t version_ = 0;
};

}  // namespace pc98
