// The game's own glyphs, drawn on dot bitmaps and cut into 16 x 16 pieces.
#include <cmath>
#include <vector>

#include "font.h"

namespace {

struct Dots {
    int w, h;
    std::vector<bool> on;
    Dots(int width, int height) : w(width), h(height), on(size_t(width * height), false) {}
    void set(int x, int y, bool v = true) {
        if (x >= 0 && y >= 0 && x < w && y < h) on[size_t(y * w + x)] = v;
    }
    void rect(int x0, int y0, int x1, int y1, bool v = true) {  // inclusive
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) set(x, y, v);
    }
    Glyph piece(int px, int py) const {
        Glyph g{};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (on[size_t((py * 16 + y) * w + px * 16 + x)]) g[size_t(y)] = uint16_t(g[size_t(y)] | 0x8000 >> x);
        return g;
    }
};

Dots slowdown_mark() {
    // Two bold chevrons pointing down.
    Dots d(16, 16);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 7; ++i) {
            const int y = 1 + k * 7 + i;
            d.rect(1 + i, y, 3 + i, y);
            d.rect(12 - i, y, 14 - i, y);
        }
    return d;
}

Dots pedals() {
    // 48 x 32: the brake pedal on the left (broad pad with ridges), the
    // accelerator on the right (tall narrow pad with grooves).
    Dots d(48, 32);
    d.rect(3, 5, 20, 19);
    for (int y = 8; y <= 17; y += 3) d.rect(5, y, 18, y, false);
    d.rect(10, 20, 13, 29);
    d.rect(6, 29, 17, 30);
    d.rect(30, 2, 41, 26);
    for (int x = 33; x <= 39; x += 3) d.rect(x, 5, x, 23, false);
    d.rect(28, 27, 43, 30);
    return d;
}

Dots start_lamp() {
    // 64 x 64 round lamp: a rim, a dark gap, the lit glass with a glint.
    Dots d(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            double dx = x + 0.5 - 32, dy = y + 0.5 - 32, r = std::sqrt(dx * dx + dy * dy);
            double gx = dx + 10, gy = dy + 10, glint = std::sqrt(gx * gx + gy * gy);
            bool lit = (r >= 27.5 && r < 31.5) || (r < 24.5 && !(glint < 5.5 && glint >= 2.5));
            d.set(x, y, lit);
        }
    return d;
}

}  // namespace

bool draw_symbol(unsigned code, Glyph& g) {
    if (code == 0x01) {
        g = slowdown_mark().piece(0, 0);
        return true;
    }
    if (code >= 0x02 && code <= 0x05) {
        // Grid list box: 02h the bracket's upright, 03h a chequered flag
        // square beside the number, 04h the bracket's corner, 05h its floor.
        Dots d(16, 16);
        switch (code) {
        case 0x02: d.rect(5, 0, 7, 15); break;
        case 0x03:
            for (int y = 2; y < 14; ++y)
                for (int x = 2; x < 14; ++x) d.set(x, y, ((x - 2) / 3 + (y - 2) / 3) % 2 == 0);
            break;
        case 0x04: d.rect(5, 0, 7, 9), d.rect(5, 7, 15, 9); break;
        default: d.rect(0, 7, 15, 9); break;
        }
        g = d.piece(0, 0);
        return true;
    }
    if (code >= 0x07 && code <= 0x0C) {
        unsigned i = code - 0x07;
        g = pedals().piece(int(i % 3), int(i / 3));
        return true;
    }
    if (code >= 0x10 && code <= 0x1F) {
        unsigned i = code - 0x10;
        g = start_lamp().piece(int(i % 4), int(i / 4));
        return true;
    }
    return false;
}
