/*
 * Reads the 16-dot-wide glyphs of a unifont .hex text into a map by code point, turns the font's
 * one-byte codes into keys of that map, and thickens strokes. A code that maps to 0 has no unifont
 * glyph.
 */
#include <fstream>
#include <stdexcept>

#include "font.h"

std::map<uint32_t, Glyph> read_unifont_wide(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::map<uint32_t, Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        // Sixteen rows of four hex digits make 64; the 32 digits of an 8-dot glyph fail this test.
        if (colon == std::string::npos || line.size() - colon - 1 != 64) continue;
        const uint32_t cp = uint32_t(std::stoul(line.substr(0, colon), nullptr, 16));
        Glyph g{};
        for (int r = 0; r < 16; ++r)
            g[size_t(r)] = uint16_t(std::stoul(line.substr(colon + 1 + size_t(r) * 4, 4), nullptr, 16));
        glyphs[cp] = g;
    }
    return glyphs;
}

Glyph embolden(const Glyph& g) {
    Glyph b{};
    // Bit 15 is the leftmost dot, so a right shift moves dots right: 8000h becomes C000h. A dot in
    // the last column has nowhere to spread.
    for (size_t r = 0; r < 16; ++r) b[r] = uint16_t(g[r] | g[r] >> 1);
    return b;
}

uint32_t unifont_code_point(unsigned c) {
    // Half-width katakana A1h..DFh in the order of JIS X 0201.
    static const uint16_t KANA[63] = {
        0x3002, 0x300C, 0x300D, 0x3001, 0x30FB, 0x30F2, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30E3, 0x30E5,
        0x30E7, 0x30C3, 0x30FC, 0x30A2, 0x30A4, 0x30A6, 0x30A8, 0x30AA, 0x30AB, 0x30AD, 0x30AF, 0x30B1, 0x30B3,
        0x30B5, 0x30B7, 0x30B9, 0x30BB, 0x30BD, 0x30BF, 0x30C1, 0x30C4, 0x30C6, 0x30C8, 0x30CA, 0x30CB, 0x30CC,
        0x30CD, 0x30CE, 0x30CF, 0x30D2, 0x30D5, 0x30D8, 0x30DB, 0x30DE, 0x30DF, 0x30E0, 0x30E1, 0x30E2, 0x30E4,
        0x30E6, 0x30E8, 0x30E9, 0x30EA, 0x30EB, 0x30EC, 0x30ED, 0x30EF, 0x30F3, 0x309B, 0x309C};
    if (c >= 0x21 && c <= 0x7E) return 0xFF01 + (c - 0x21);
    // B1h, for example, gives index 16, which holds 30A2h.
    if (c >= 0xA1 && c <= 0xDF) return KANA[c - 0xA1];
    return 0;
}
