#pragma once
// One screen line of the composition, in each of the ways it can be done.
#include <cstdint>

#include "machine/graphics_vram.h"

namespace compose_kernels {

constexpr int kLineBytes = int(pc98::GraphicsVram::kLineBytes);

// Colour tables of a frame. Graphics colour i (0..15) is rgb[i]; a set text
// dot of digital colour c (0..7) is text_rgb[c]. The byte tables hold the
// same colours split into blue, green and red, the text ones indexed by the
// text layer's byte (8 | c).
struct Colours {
    alignas(32) uint8_t blue[16], green[16], red[16], pad0[16];
    alignas(32) uint8_t text_blue[16], text_green[16], text_red[16], pad1[16];
    uint32_t rgb[16];
    uint32_t text_rgb[8];
};

// Byte b of a plane spread to eight bytes of 0 or 1, pixel i (bit 7 - i) in byte i.
struct SpreadTable {
    uint64_t v[256]{};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) v[b] |= uint64_t(1) << (8 * i);
    }
};
inline constexpr SpreadTable kSpread;

// planes: the line's 80 bytes of each plane; text: the line's 640 text dots
// (0 or 8 | colour), or null when none is set.
using LineKernel = void (*)(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out);

void line_scalar(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out);
#if defined(__x86_64__) || defined(__i386__)
void line_sse2(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out);
void line_avx2(const uint8_t* const planes[4], const uint8_t* text, const Colours& c, uint32_t* out);
#endif

}  // namespace compose_kernels
