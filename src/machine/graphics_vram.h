#pragma once
#include <array>
#include <cstdint>

#include "graphics_charger.h"
#include "port_device.h"

namespace pc98 {

// Graphics VRAM: two pages of four planes of 32768 bytes. The CPU reaches the
// draw page (port A6h) through the plane windows A800h, B000h, B800h, E000h;
// the display page (port A4h) is what the monitor shows. Window accesses pass
// through the graphics charger (ports 7Ch, 7Eh).
class GraphicsVram : public PortDevice {
public:
    static constexpr uint32_t kPlaneBytes = 32768;
    static constexpr int kPages = 2;
    static constexpr int kPlanes = 4;
    static constexpr int kLines = 400;
    static constexpr uint32_t kLineBytes = 80;

    void out(uint16_t port, uint8_t value) override {
        switch (port) {
        case 0xA4: display_page_ = value & 1; break;
        case 0xA6: draw_page_ = value & 1; break;
        case 0x7C: charger_.write_mode(value); break;
        case 0x7E: charger_.write_tile(value); break;
        default: break;
        }
    }
    uint8_t in(uint16_t port) override {
        switch (port) {
        case 0xA4: return uint8_t(display_page_);
        case 0xA6: return uint8_t(draw_page_);
        default: return 0xFF;
        }
    }

    // A CPU read of plane window `plane` at byte `offset` (0..7FFFh) of the draw page.
    uint8_t read(int plane, uint32_t offset) const {
        if (charger_.op() != GraphicsCharger::Op::TileWrite) return planes_[draw_page_][plane][offset];
        // Compare read: 1 where every included plane equals its tile bit.
        uint8_t result = 0xFF;
        const uint8_t inc = charger_.included_planes();
        for (int p = 0; p < kPlanes; ++p)
            if (inc & (1 << p)) result &= uint8_t(~(planes_[draw_page_][p][offset] ^ charger_.tile(p)));
        return result;
    }

    // A CPU write of `value` to plane window `plane` at `offset` of the draw page.
    void write(int plane, uint32_t offset, uint8_t value) {
        if (offset < kLines * kLineBytes) ++line_versions_[draw_page_][offset / kLineBytes];
        auto& page = planes_[draw_page_];
        switch (charger_.op()) {
        case GraphicsCharger::Op::Off: page[plane][offset] = value; return;
        case GraphicsCharger::Op::TileWrite: {
            const uint8_t inc = charger_.included_planes();
            for (int p = 0; p < kPlanes; ++p)
                if (inc & (1 << p)) page[p][offset] = charger_.tile(p);
            return;
        }
        case GraphicsCharger::Op::ReadModifyWrite: {
            const uint8_t inc = charger_.included_planes();
            for (int p = 0; p < kPlanes; ++p)
                if (inc & (1 << p)) page[p][offset] = uint8_t((page[p][offset] & ~value) | (charger_.tile(p) & value));
            return;
        }
        }
    }

    int display_page() const { return display_page_; }
    int draw_page() const { return draw_page_; }
    const GraphicsCharger& charger() const { return charger_; }
    // Change counter of line `line` (0..399) of page `page`: bumped by every
    // write through the plane windows to that line.
    uint32_t line_version(int page, int line) const { return line_versions_[page][line]; }

    // Direct plane storage, for the monitor and for tests.
    uint8_t* plane(int page, int plane) { return planes_[page][plane].data(); }
    const uint8_t* plane(int page, int plane) const { return planes_[page][plane].data(); }

private:
    using Plane = std::array<uint8_t, kPlaneBytes>;
    std::array<std::array<Plane, kPlanes>, kPages> planes_{};
    std::array<std::array<uint32_t, kLines>, kPages> line_versions_{};
    int display_page_ = 0;
    int draw_page_ = 0;
    GraphicsCharger charger_;
};

}  // namespace pc98
