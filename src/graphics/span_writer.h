#pragma once
// Horizontal runs of 1 bits in the plane-0 window, written as 16-pixel
// words at even byte addresses (first byte = left 8 pixels) with masked
// edge words. Coordinates are on the page; nothing is clipped here.
#include <array>
#include <cstdint>

#include "graphics/plane_window.h"
#include "graphics/video.h"

class SpanWriter {
public:
    SpanWriter() : window_(pc98::linear(screen_geometry.vram_segment, 0)) {}

    void span(int xa, int xb, int y) {
        if (xb < xa) {
            const int t = xa;
            xa = xb;
            xb = t;
        }
        const uint16_t line = uint16_t(y * VRAM_LINE_BYTES);
        const int wa = xa >> 4, wb = xb >> 4;
        const uint16_t left = uint16_t(0xFFFFu >> (xa & 15));
        const uint16_t right = uint16_t(0xFFFFu << (15 - (xb & 15)));
        if (wa == wb) {
            word(uint16_t(line + wa * 2), uint16_t(left & right));
            return;
        }
        if (wa >= 0 && wb < LINE_WORDS) {
            // Within the line: the words go out as one run of bytes.
            std::array<uint8_t, VRAM_LINE_BYTES> run;
            const int n = 2 * (wb - wa + 1);
            run.fill(0xFF);
            run[0] = uint8_t(left >> 8);
            run[1] = uint8_t(left);
            run[size_t(n - 2)] = uint8_t(right >> 8);
            run[size_t(n - 1)] = uint8_t(right);
            window_.put_rows(uint16_t(line + wa * 2), run.data(), uint16_t(n), 1, 0);
            return;
        }
        word(uint16_t(line + wa * 2), left);
        for (int w = wa + 1; w < wb; ++w) word(uint16_t(line + w * 2), 0xFFFF);
        word(uint16_t(line + wb * 2), right);
    }

    void pixel(int x, int y) { window_.put(uint16_t(y * VRAM_LINE_BYTES + (x >> 3)), uint8_t(0x80u >> (x & 7))); }
    void byte(uint16_t offset, uint8_t bits) { window_.put(offset, bits); }

private:
    static constexpr int LINE_WORDS = VRAM_LINE_BYTES / 2;

    // Pixel bit 15 is the leftmost, so the high half goes to the lower address.
    void word(uint16_t offset, uint16_t bits) {
        window_.put(offset, uint8_t(bits >> 8));
        window_.put(uint16_t(offset + 1), uint8_t(bits));
    }
    PlaneWindow window_;
};
