/*
 * Composes a line eight pixels at a time in plain C++, adding up the planes' spread bits as one
 * colour number per byte of a 64-bit word.
 */
#include <cstring>

#include "host/display/compose_kernels.h"

namespace compose_kernels {

void line_scalar(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out) {
    for (int x = 0; x < kLineBytes; ++x, out += 8) {
        const uint64_t idx = kSpread.v[planes[0][x]] | (kSpread.v[planes[1][x]] << 1) | (kSpread.v[planes[2][x]] << 2) |
                             (kSpread.v[planes[3][x]] << 3);
        uint64_t dots = 0;
        if (text) std::memcpy(&dots, text + 8 * x, sizeof dots);
        for (int i = 0; i < 8; ++i) {
            const uint8_t t = uint8_t(dots >> (8 * i));
            // A set dot is never 0, as it carries bit 3; the mask drops that bit.
            out[i] = t ? c.text_rgb[t & 7] : c.rgb[(idx >> (8 * i)) & 15];
        }
    }
}

}  // namespace compose_kernels
