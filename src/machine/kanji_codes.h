#pragma once
// The codes of two-cell characters as the character generator takes them:
// JIS X 0208, the row (21h-7Eh) in the high byte and the column in the low,
// reached from the Shift-JIS code that text is written in, and the text
// VRAM cells that show such a character (CharacterGenerator::cell_rows).
#include <cstdint>

namespace pc98 {

// Shift-JIS (lead byte high, trail byte low) to JIS X 0208. Each lead byte
// holds two JIS rows; trail bytes 9Fh-FCh give the second of them, and the
// trail bytes below skip 7Fh.
constexpr uint16_t sjis_to_jis(uint16_t sjis) {
    unsigned lead = sjis >> 8;
    const unsigned trail = sjis & 0xFF;
    if (lead >= 0xE0) lead -= 0x40;
    unsigned row = 0x21 + (lead - 0x81) * 2;
    unsigned column;
    if (trail >= 0x9F) {
        row += 1;
        column = trail - 0x7E;
    } else {
        column = trail - 0x1F;
        if (trail >= 0x80) column -= 1;
    }
    return uint16_t(((row & 0xFF) << 8) | (column & 0xFF));
}

// The left cell of a two-cell character in text VRAM: the JIS row - 20h in
// the low byte, the column in the high byte. The right cell is the left one
// with bit 7 of the low byte set (kRightCell).
constexpr uint16_t jis_cell(uint16_t jis) { return uint16_t(((jis & 0xFF) << 8) | uint8_t((jis >> 8) - 0x20)); }
constexpr uint16_t kRightCell = 0x0080;

}  // namespace pc98
