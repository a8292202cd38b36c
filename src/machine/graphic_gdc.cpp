#include "graphic_gdc.h"

#include <bit>
#include <cstring>

#include "machine.h"

namespace pc98 {

GraphicGdc::GraphicGdc(Machine& machine) : machine_(machine) {
    machine.map_port(0xA0, this);
    machine.map_port(0xA2, this);
    // Power-on: one area of the whole 400-line page from address 0.
    pram_[2] = uint8_t(400 << 4);
    pram_[3] = uint8_t((400 << 4) >> 8);
    resolve_stale_areas();
}

void GraphicGdc::out(uint16_t port, uint8_t value) {
    if (port == 0xA2) {
        command_ = value;
        if ((value & 0xF0) == kCmdScroll)
            pram_pos_ = value & 0x0F;
        else if (value == kCmdStart || value == kCmdBlankOn)
            set_display_enabled(true);
        else if (value == kCmdBlankOff)
            set_display_enabled(false);
        return;
    }
    parameters(&value, 1);
}

void GraphicGdc::out_string(uint16_t port, const uint8_t* data, size_t n) {
    if (port == 0xA2) {
        for (size_t i = 0; i < n; ++i) out(port, data[i]);
        return;
    }
    parameters(data, n);
}

namespace {
constexpr size_t kWordBytes = sizeof(uint64_t);
static_assert(std::endian::native == std::endian::little, "byte i of a word is its bits 8i..8i+7");
}  // namespace

// Parameter bytes: only SCROLL takes parameters that matter here; they fill
// the parameter RAM from the byte the command named, wrapping at 16. The
// position and the staleness are held here while the bytes go in: they
// might be the device's own, as far as the compiler knows.
void GraphicGdc::parameters(const uint8_t* data, size_t n) {
    if ((command_ & 0xF0) != kCmdScroll) return;
    uint8_t pos = pram_pos_;
    if (n <= kWordBytes && pos + kWordBytes <= pram_.size()) {
        // Up to a word's worth inside the RAM (the display start line's
        // eight bytes): compared and taken as one word.
        static_assert(kAreaBytes <= kWordBytes);
        const uint64_t keep = n == kWordBytes ? 0 : ~uint64_t(0) << (8 * n);  // the bytes past the block
        uint64_t old, bytes = 0;
        std::memcpy(&old, &pram_[pos], kWordBytes);
        std::memcpy(&bytes, data, n);
        const uint64_t changed = (old ^ bytes) & ~keep;
        // Bytes below kAreaBytes are the areas'.
        const uint64_t areas = pos < kAreaBytes ? ~uint64_t(0) >> (8 * (kWordBytes - (kAreaBytes - pos))) : 0;
        const uint64_t now = (old & keep) | bytes;
        std::memcpy(&pram_[pos], &now, kWordBytes);
        pram_pos_ = uint8_t((pos + n) & 15);
        areas_stale_ = areas_stale_ || (changed & areas) != 0;
        return;
    }
    bool stale = false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t at = pos;
        pos = uint8_t((pos + 1) & 15);
        if (pram_[at] == data[i]) continue;  // the areas stay as they are
        pram_[at] = data[i];
        stale |= at < kAreaBytes;
    }
    pram_pos_ = pos;
    areas_stale_ = areas_stale_ || stale;
}

uint8_t GraphicGdc::in(uint16_t port) {
    if (port != 0xA0) return 0xFF;
    // The command FIFO is always empty: commands take effect when written.
    return uint8_t(kStatusFifoEmpty | (machine_.in_retrace() ? kStatusRetrace : 0));
}

void GraphicGdc::resolve_stale_areas() const {
    areas_stale_ = false;
    // Each area is two words: the start address (18 bits, its top two bits
    // in bits 0-1 of the second word), then the line count in bits 4-13 of
    // the second word, with the image bit 14.
    for (int n = 0; n < 2; ++n) {
        const uint8_t* p = &pram_[size_t(n * (kAreaBytes / 2))];
        const uint16_t w0 = uint16_t(p[0] | (p[1] << 8));
        const uint16_t w1 = uint16_t(p[2] | (p[3] << 8));
        Area a;
        a.start = uint32_t(w0) | (uint32_t(w1 & 3) << 16);
        a.lines = uint16_t((w1 >> 4) & 0x3FF);
        a.im = (w1 & 0x4000) != 0;
        Area& old = areas_[size_t(n)];
        if (a.start != old.start || a.lines != old.lines || a.im != old.im) ++version_;
        old = a;
    }
}

}  // namespace pc98
