#pragma once
// The character generator's glyph window and the mode flip-flop that
// switches it between code access and dot access.
#include <cstdint>

#include "machine/bus.h"

constexpr uint16_t CG_COLUMN_PORT = 0xA1;  // low code byte (JIS column)
constexpr uint16_t CG_ROW_PORT = 0xA3;     // high code byte (JIS row - 20h)
constexpr uint16_t CG_LINE_PORT = 0xA5;    // bits 0-3 glyph row, bit 5 set = left half
constexpr uint16_t CG_DATA_PORT = 0xA9;    // one byte of the selected glyph row
constexpr uint8_t CG_LEFT_HALF = 0x20;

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
