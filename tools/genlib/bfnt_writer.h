#pragma once
// BFNT pattern files: 32-byte header, optional palette (blue, red, green,
// high nibbles), then the patterns row by row, two pixels a byte (left pixel
// in the high nibble) or, for one-bit fonts, eight dots a byte.
#include <cstdint>
#include <vector>

#include "byte_file.h"
#include "palette.h"

// One four-bit pattern: width x height colour numbers, row-major.
struct Pattern4 {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};

Bytes bfnt_four_bit(const std::vector<Pattern4>& patterns, const Palette16& palette);
// Glyphs of bytes_per_row x rows, already packed (bit 7 leftmost).
Bytes bfnt_one_bit(const std::vector<std::vector<uint8_t>>& glyphs, int width, int height);
