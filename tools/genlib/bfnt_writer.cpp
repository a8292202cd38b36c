#include "bfnt_writer.h"

#include <stdexcept>

namespace {

void put_header(Bytes& b, uint8_t colour_format, int width, int height, size_t count) {
    for (uint8_t c : {uint8_t('B'), uint8_t('F'), uint8_t('N'), uint8_t('T'), uint8_t(0x1A)}) put_u8(b, c);
    put_u8(b, colour_format);
    put_u8(b, 0);
    put_u8(b, 0);
    put_u16(b, unsigned(width));
    put_u16(b, unsigned(height));
    put_u16(b, 0);                    // first code
    put_u16(b, unsigned(count - 1));  // last code
    for (int i = 0; i < 8; ++i) put_u8(b, ' ');
    for (int i = 0; i < 4; ++i) put_u8(b, 0);
    put_u16(b, 0);  // no extension records
    put_u16(b, 0);
}

}  // namespace

Bytes bfnt_four_bit(const std::vector<Pattern4>& patterns, const Palette16& palette) {
    if (patterns.empty()) throw std::runtime_error("no patterns");
    const int w = patterns[0].width, h = patterns[0].height;
    Bytes b;
    put_header(b, 0x83, w, h, patterns.size());
    for (const Rgb4& c : palette) {
        put_u8(b, unsigned(c.b) << 4);
        put_u8(b, unsigned(c.r) << 4);
        put_u8(b, unsigned(c.g) << 4);
    }
    for (const Pattern4& p : patterns) {
        if (p.width != w || p.height != h || p.pixels.size() != size_t(w * h))
            throw std::runtime_error("patterns of one file must share their size");
        for (size_t i = 0; i < p.pixels.size(); i += 2)
            put_u8(b, unsigned(p.pixels[i] & 15) << 4 | (p.pixels[i + 1] & 15));
    }
    return b;
}

Bytes bfnt_one_bit(const std::vector<std::vector<uint8_t>>& glyphs, int width, int height) {
    Bytes b;
    put_header(b, 0x00, width, height, glyphs.size());
    for (const auto& g : glyphs) {
        if (g.size() != size_t(width / 8 * height)) throw std::runtime_error("glyph size");
        b.insert(b.end(), g.begin(), g.end());
    }
    return b;
}
