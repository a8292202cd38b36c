#pragma once
// The one-bit 16 x 16 font held in memory, read by the sprite routines'
// glyph drawing and filled by the text library's font loader.
#include <cstdint>

// Glyph c at segment font_segment + c * font_glyph_paras, row-major, bit 7
// leftmost.
struct FontBank {
    uint16_t font_segment;      // 0 = no font
    uint16_t font_size;         // high byte bytes per row, low byte rows
    uint16_t font_glyph_paras;  // paragraphs per glyph
};
extern FontBank font_bank;
