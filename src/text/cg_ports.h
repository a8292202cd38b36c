#pragma once
// The character generator's glyph window and the mode flip-flop that
// switches it between code access and dot access.
#include <array>
#include <cstdint>

#include "machine/bus.h"

constexpr uint16_t CG_COLUMN_PORT = 0xA1;  // low code byte (JIS column)
constexpr uint16_t CG_ROW_PORT = 0xA3;     // high code byte (JIS row - 20h)
constexpr uint16_t CG_LINE_PORT = 0xA5;    // bits 0-3 glyph row, bit 5 set = left half
constexpr uint16_t CG_DATA_PORT = 0xA9;    // one byte of the selected glyph row
constexpr uint8_t CG_LEFT_HALF = 0x20;
constexpr int CG_GLYPH_ROWS = 16;
constexpr int CG_GLYPH_BYTES = 2 * CG_GLYPH_ROWS;

// Line counter values for a glyph's rows 0-15 in turn, two for each row:
// the left half first (the bytes then land as CgGlyph holds them) or the
// right half first.
constexpr std::array<uint8_t, CG_GLYPH_BYTES> cg_row_lines(bool left_first) {
    std::array<uint8_t, CG_GLYPH_BYTES> lines{};
    for (int r = 0; r < CG_GLYPH_ROWS; ++r) {
        lines[size_t(2 * r)] = uint8_t(left_first ? r | CG_LEFT_HALF : r);
        lines[size_t(2 * r + 1)] = uint8_t(left_first ? r : r | CG_LEFT_HALF);
    }
    return lines;
}
constexpr std::array<uint8_t, CG_GLYPH_BYTES> CG_LINES_LEFT_FIRST = cg_row_lines(true);
constexpr std::array<uint8_t, CG_GLYPH_BYTES> CG_LINES_RIGHT_FIRST = cg_row_lines(false);

// The selected glyph's bytes, each after its line counter value, from
// `lines` in turn.
inline void cg_read_lines(const std::array<uint8_t, CG_GLYPH_BYTES>& lines, uint8_t* dst) {
    inportb_indexed(CG_LINE_PORT, lines.data(), CG_DATA_PORT, dst, lines.size());
}

constexpr uint16_t MODE_FLIP_FLOP_PORT = 0x68;
constexpr uint8_t MODE_CG_DOT_ACCESS = 0x0B;
constexpr uint8_t MODE_CG_CODE_ACCESS = 0x0A;
constexpr uint8_t MODE_ATTR_VLINE = 0x00;

// User-defined character c sits at JIS row 76h/77h, column c AND 7Fh.
inline void cg_select_user(uint8_t c) {
    outportb(CG_COLUMN_PORT, uint8_t(c & 0x7F));
    outportb(CG_ROW_PORT, uint8_t(0x56 + (c >> 7)));
}
inline void cg_select_jis(uint16_t jis) {
    outportb(CG_COLUMN_PORT, uint8_t(jis));
    outportb(CG_ROW_PORT, uint8_t((jis >> 8) - 0x20));
}
