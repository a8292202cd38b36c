#pragma once
#include <array>
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// The palette of the graphics screen. Port 6Ah is a mode flip-flop port: a
// value's bits 7-1 pick a flip-flop and bit 0 is its new state; flip-flop 0
// (values 00h/01h) selects 8-colour digital (0) or 16-colour analog (1) mode.
// In analog mode A8h selects one of 16 entries and AAh, ACh, AEh take its
// green, red and blue guns (4 bits). In digital mode the same four ports are
// the digital palette registers, each holding two colour numbers' 3-bit
// values (bit 0 blue, 1 red, 2 green): AEh colours 0/4, AAh 1/5, ACh 2/6,
// A8h 3/7, the lower colour number in the high nibble.
class AnalogPalette : public PortDevice {
public:
    struct Guns {
        uint8_t red = 0, green = 0, blue = 0;  // 0..15
    };

    explicit AnalogPalette(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    bool analog_mode() const { return analog_; }
    const Guns& entry(int i) const { return entries_[i & 15]; }
    // Digital palette value (3 bits: G R B in bits 2 1 0) of colour 0..7.
    uint8_t digital(int colour) const { return digital_[colour & 7]; }
    // State of flip-flop n (0..127) of port 6Ah as last written.
    bool flip_flop(int n) const { return flip_flops_[n & 127]; }
    // The last value written to port 6Ah.
    uint8_t last_mode_write() const { return last_mode_write_; }
    uint8_t index() const { return index_; }
    // Change counter of the colours shown: bumped when the mode, an entry's
    // guns or a digital palette value change.
    uint32_t version() const { return version_; }

private:
    void write_digital(int low_colour, uint8_t value);
    void set(uint8_t& field, uint8_t value);

    std::array<Guns, 16> entries_{};
    std::array<uint8_t, 8> digital_{};
    std::array<bool, 128> flip_flops_{};
    uint8_t index_ = 0;
    uint8_t last_mode_write_ = 0;
    bool analog_ = false;
    uint32_t version_ = 0;
};

}  // namespace pc98
