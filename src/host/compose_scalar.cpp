/*
 * Turns one screen line into pixels, a plane byte's eight dots at a time, with set text dots
 * taking the place of the graphics.
 */
#include <array>
#include <cstring>

#include "host/compose_kernels.h"

namespace compose_kernels {

namespace {
// Byte b of a plane spread to eight bytes, pixel i (bit 7 - i) in byte i.
struct SpreadTable {
    std::array<uint64_t, 256> v{};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) v[size_t(b)] |= uint64_t(1) << (8 * i);
    }
};
constexpr SpreadTable kSpread;
}  // namespace

void line_scalar(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out) {
    for (int x = 0; x < kLineBytes; ++x, out += 8) {
        // Each spread byte is 0 or 1, so a shift of up to 3 never reaches the next byte: a dot set
        // in planes 0 and 2 alone gives 1 + 4 = colour 5.
        const uint64_t idx = kSpread.v[planes[0][x]] | (kSpread.v[planes[1][x]] << 1) | (kSpread.v[planes[2][x]] << 2) |
                             (kSpread.v[planes[3][x]] << 3);
        uint64_t dots = 0;
        if (text) std::memcpy(&dots, text + 8 * x, sizeof dots);
        for (int i = 0; i < 8; ++i) {
            const uint8_t t = uint8_t(dots >> (8 * i));
            out[i] = t ? c.text_rgb[t & 7] : c.rgb[(idx >> (8 * i)) & 15];
        }
    }
}

}  // namespace compose_kernels
