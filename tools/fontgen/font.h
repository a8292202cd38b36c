#pragma once
// A 16 x 16 one-bit glyph: 16 rows, bit 15 of each row the leftmost dot.
#include <array>
#include <cstdint>
#include <map>
#include <string>

using Glyph = std::array<uint16_t, 16>;

// The 16 x 16 glyphs of a unifont .hex file, by code point; 8-dot-wide
// glyphs are left out.
std::map<uint32_t, Glyph> read_unifont_wide(const std::string& path);

// Bolder by one dot: each dot also sets the dot to its right.
Glyph embolden(const Glyph& g);

// The font's code c drawn from unifont: ASCII at the fullwidth forms,
// the half-width katakana codes at their fullwidth katakana.
uint32_t unifont_code_point(unsigned c);

// The game's own symbols: 01h slowdown mark, 02h..05h grid list box pieces,
// 07h..0Ch the input monitor's brake and accelerator pedals, 10h..1Fh the
// sixteen pieces of a round start lamp. Gives false for other codes.
bool draw_symbol(unsigned code, Glyph& g);
