/*
 * Builds BFNT images in memory: a header, the palette for four-bit patterns, then the pixel data.
 * The header holds one size for the whole file, so both writers throw on a pattern or glyph that
 * does not match it.
 */
#include "bfnt_writer.h"

#include <cstring>
#include <stdexcept>

#include "graphics/bfnt_format.h"

namespace {

// Patterns 0 to count - 1, no extension records, a blank name.
void put_header(Bytes& b, uint8_t colour_format, int width, int height, size_t count) {
    PatternFileHeader h{};
    std::memcpy(h.magic, BFNT_MAGIC, sizeof h.magic);
    h.colour_format = colour_format;
    h.width_dots = uint16_t(width);
    h.height_dots = uint16_t(height);
    h.first_code = 0;
    // The last code is inclusive: 256 glyphs give 255.
    h.last_code = uint16_t(count - 1);
    std::memset(h.name, ' ', sizeof h.name);
    // The struct is copied as it lies in memory, so its field order and packing are the file's
    // layout.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&h);
    b.insert(b.end(), bytes, bytes + sizeof h);
}

}  // namespace

Bytes bfnt_four_bit(const std::vector<Pattern4>& patterns, const Palette16& palette) {
    if (patterns.empty()) throw std::runtime_error("no patterns");
    const int w = patterns[0].width, h = patterns[0].height;
    Bytes b;
    put_header(b, BFNT_PALETTE_FLAG | BFNT_FORMAT_4BIT, w, h, patterns.size());
    for (const Rgb4& c : palette) {
        uint8_t entry[3];
        // A four-bit level moves to the high nibble, so 15 is stored as F0h.
        entry[BFNT_PALETTE_BLUE] = uint8_t(c.b << 4);
        entry[BFNT_PALETTE_RED] = uint8_t(c.r << 4);
        entry[BFNT_PALETTE_GREEN] = uint8_t(c.g << 4);
        b.insert(b.end(), entry, entry + 3);
    }
    for (const Pattern4& p : patterns) {
        if (p.width != w || p.height != h || p.pixels.size() != size_t(w * h))
            throw std::runtime_error("patterns of one file must share their size");
        // Colours 3 and 10 side by side pack into 3Ah.
        for (size_t i = 0; i < p.pixels.size(); i += 2)
            put_u8(b, unsigned(p.pixels[i] & 15) << 4 | (p.pixels[i + 1] & 15));
    }
    return b;
}

Bytes bfnt_one_bit(const std::vector<std::vector<uint8_t>>& glyphs, int width, int height) {
    Bytes b;
    put_header(b, BFNT_FORMAT_1BIT, width, height, glyphs.size());
    for (const auto& g : glyphs) {
        // A 16 x 16 glyph needs 16 / 8 * 16 = 32 bytes.
        if (g.size() != size_t(width / 8 * height)) throw std::runtime_error("glyph size");
        b.insert(b.end(), g.begin(), g.end());
    }
    return b;
}
