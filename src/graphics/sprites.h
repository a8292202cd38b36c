#pragma once
// Patterns of the bank and glyphs of the font bank drawn into the draw page.
// No clipping: callers keep 0 <= x, x + 8 * bytes per row <= 640 and
// 0 <= y, y + rows <= 400 (sprite_put_wrap: 0 <= y < 400).

// Four planes copied as they are at x / 8 (charger must be off).
void sprite_put_opaque8(int x, int y, int n);
// `count` patterns at x + step * i (i = 0..count - 1): the same as
// sprite_put_opaque8 of each in turn. Patterns of one size that meet edge
// to edge along a line go to the planes as one block.
void sprite_put_opaque8_row(int x, int y, int step, const int* numbers, int count);
// `blocks` rows of `count` 16-dot squares side by side from x on, row k at
// line lines[k] from numbers[k * count..]: the same as
// sprite_put_opaque8_row(x, lines[k], 16, numbers + k * count, count) for
// each k in turn. Up to SQUARE_BLOCKS_MOST rows of up to
// SQUARE_BLOCK_MOST_SQUARES go to the planes in one block.
constexpr int SQUARE_BLOCKS_MOST = 4, SQUARE_BLOCK_MOST_SQUARES = 8;
void sprite_put_square_blocks(int x, const int* lines, int blocks, const int* numbers, int count);
// Transparent at x / 8.
void sprite_put8(int x, int y, int n);
// Transparent at any x.
void sprite_put(int x, int y, int n);
// Transparent at any x; rows past line 399 continue at line 0.
void sprite_put_wrap(int x, int y, int n);
// One glyph of the font bank in colour 0..15 at any x.
void glyph_put(int x, int y, int code, int colour);
