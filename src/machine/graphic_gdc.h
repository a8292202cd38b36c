#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// The graphic display controller (a uPD7220 slave). Port A0h reads the status
// and takes parameter bytes, A2h takes commands. The program uses only the
// status and the SCROLL command, which loads the parameter RAM that describes
// the display areas: for each area a start address in words and a line count.
class GraphicGdc : public PortDevice {
public:
    static constexpr uint8_t kStatusFifoEmpty = 0x04;
    static constexpr uint8_t kStatusRetrace = 0x20;
    static constexpr uint8_t kCmdScroll = 0x70;  // 70h-7Fh: parameter RAM from byte (cmd AND 0Fh)
    static constexpr uint8_t kCmdStart = 0x6B;
    static constexpr uint8_t kCmdBlankOff = 0x0C;
    static constexpr uint8_t kCmdBlankOn = 0x0D;

    // One display area: `lines` raster lines shown from word address `start`.
    struct Area {
        uint32_t start = 0;  // word address (18 bits)
        uint16_t lines = 0;  // 10 bits; 0 = no lines
        bool im = false;     // image (graphics) bit of the area
    };

    explicit GraphicGdc(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    // Parameter bytes in a block, each as out() takes it.
    void out_string(uint16_t port, const uint8_t* data, size_t n) override;
    uint8_t in(uint16_t port) override;

    // CRT BIOS INT 18h 40h/41h: graphics display on/off.
    void set_display_enabled(bool on) {
        if (on != display_enabled_) ++version_;
        display_enabled_ = on;
    }
    bool display_enabled() const { return display_enabled_; }
    // CRT BIOS INT 18h 42h: CH = display area (bits 7-6: 11b all 400 lines,
    // 01b lower half, 10b upper half; bit 5: colour). Kept as written.
    void set_display_area(uint8_t ch) { display_area_ = ch; }
    uint8_t display_area() const { return display_area_; }

    // The two display areas, resolved from their parameter bytes when next
    // looked at after a byte changed: a new start line is eight bytes.
    const Area& area(int n) const {
        resolve_areas();
        return areas_[n & 1];
    }
    // Change counter of what the graphics show: bumped when an area's start,
    // line count or image bit change, and when the display goes on or off.
    uint32_t version() const {
        resolve_areas();
        return version_;
    }

private:
    // The parameter bytes the two areas are read from, four each.
    static constexpr uint8_t kAreaBytes = 8;
    void resolve_areas() const {
        if (areas_stale_) resolve_stale_areas();
    }
    void resolve_stale_areas() const;
    void parameters(const uint8_t* data, size_t n);

    Machine& machine_;
    std::array<uint8_t, 16> pram_{};
    uint8_t command_ = 0;
    uint8_t pram_pos_ = 0;
    mutable std::array<Area, 2> areas_{};
    mutable bool areas_stale_ = false;
    bool display_enabled_ = false;
    uint8_t display_area_ = 0xC0;
    mutable uint32_t version_ = 0;
};

}  // namespace pc98
