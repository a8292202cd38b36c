#pragma once
#include <cstdint>

#include "port_device.h"

namespace pc98 {

class Machine;

// The text display's smooth scroll registers. Port 76h: raster lines (0-15)
// by which the band is shown moved up. Ports 78h and 7Ah bound the band: it
// runs from row (NOT 78h) + 1 through that row + 7Ah, both clamped to 0-24.
// Lines moved past the band's bottom show nothing.
class TextGdc : public PortDevice {
public:
    explicit TextGdc(Machine& machine);

    void out(uint16_t port, uint8_t value) override;
    uint8_t in(uint16_t port) override;

    uint8_t line_offset() const { return offset_; }  // 0..15
    int band_first_row() const { return first_row_; }
    int band_last_row() const { return last_row_; }
    // Change counter of the scroll: bumped when the offset or the band change.
    uint32_t version() const { return version_; }

private:
    void resolve_band();

    uint8_t offset_ = 0;
    uint8_t upper_ = 0;  // port 78h as written
    uint8_t count_ = 0;  // port 7Ah as written
    int first_row_ = 24;
    int last_row_ = 24;
    uint32_t version_ = 0;
};

}  // namespace pc98
