/*
 * Writes characters into the code plane and their attributes into the attribute plane. A
 * single-byte character takes one cell, a kanji or user-font character two, so the byte offset
 * advances by 2 or 4; the attribute fill afterwards covers the distance travelled. Offsets run
 * straight through the screen, so text passing column 79 continues at column 0 of the next row.
 */
#include "files/sjis.h"
#include "machine/kanji_codes.h"
#include "text/text_vram.h"

uint16_t sjis_to_jis(uint16_t sjis) { return pc98::sjis_to_jis(sjis); }

namespace {

// The extra bits in the right cell are what is_right_half looks for, so both halves must be stored
// as a pair.
void put_pair(uint8_t* codes, uint16_t offset, TextCell left, uint16_t right_bits) {
    text_store_word(codes, offset, left);
    text_store_word(codes, uint16_t(offset + 2), uint16_t(left | right_bits));
}

void fill_attrs(uint16_t offset, unsigned cells, uint16_t attr) {
    uint8_t* attrs = text_attr_plane();
    text_fill_words(attrs, offset, cells, attr);
}

}  // namespace

void text_putc(int column, int row, uint16_t code, uint16_t attr) {
    uint8_t* codes = text_code_plane();
    const uint16_t offset = text_cell_offset(column, row);
    const unsigned high = code >> 8;
    if (high == 0) {
        text_store_word(codes, offset, code);
        fill_attrs(offset, 1, attr);
        return;
    }
    // A high byte from 81h up is converted from Shift-JIS; a lower one is taken as JIS already.
    // JIS 3021h gives left cell 2110h and right cell 2190h.
    const uint16_t jis = high >= 0x81 ? sjis_to_jis(code) : code;
    put_pair(codes, offset, kanji_cell(jis), 0x0080);
    fill_attrs(offset, 2, attr);
}

void text_puts(int column, int row, const char* sjis, uint16_t attr) {
    uint8_t* codes = text_code_plane();
    const uint16_t start = text_cell_offset(column, row);
    uint16_t offset = start;
    const auto* s = reinterpret_cast<const uint8_t*>(sjis);
    while (*s != 0) {
        const uint8_t b = *s++;
        if (!sjis_lead_byte(b)) {
            text_store_word(codes, offset, b);
            offset = uint16_t(offset + 2);
            continue;
        }
        const uint8_t trail = *s;
        if (trail == 0) break;  // a lead byte without its trail byte ends the text
        ++s;
        put_pair(codes, offset, kanji_cell(sjis_to_jis(uint16_t((b << 8) | trail))), 0x0080);
        offset = uint16_t(offset + 4);
    }
    // One single-byte character and one kanji move the offset 2 + 4 = 6 bytes, hence 3 cells. An
    // empty string gives 0 cells.
    fill_attrs(start, uint16_t(offset - start) / 2u, attr);
}

void text_put_uchar(int column, int row, uint16_t c, uint16_t attr) {
    const uint16_t offset = text_cell_offset(column, row);
    put_pair(text_code_plane(), offset, user_char_cell(uint8_t(c)), 0x8000);
    fill_attrs(offset, 2, attr);
}

void text_put_ustr(int column, int row, const char* s, uint16_t attr) {
    uint8_t* codes = text_code_plane();
    const uint16_t start = text_cell_offset(column, row);
    uint16_t offset = start;
    for (const auto* p = reinterpret_cast<const uint8_t*>(s); *p != 0; ++p) {
        put_pair(codes, offset, user_char_cell(*p), 0x8000);
        offset = uint16_t(offset + 4);
    }
    fill_attrs(start, uint16_t(offset - start) / 2u, attr);
}

// Shows exactly `digits` digits, with leading zeros, and drops higher ones: with 3 digits, 7 reads
// 007 and 1234 reads 234. Each digit is a two-cell user-font character, so the field is twice as
// many cells wide.
void text_put_unum(int column, int row, uint16_t value, uint16_t digits, uint16_t attr) {
    if (digits == 0) return;
    uint8_t* codes = text_code_plane();
    const uint16_t start = text_cell_offset(column, row);
    // Right to left: the lowest digit goes into the last two cells.
    uint16_t offset = uint16_t(start + (digits - 1) * 4);
    unsigned v = value;
    for (unsigned i = 0; i < digits; ++i) {
        put_pair(codes, offset, user_char_cell(uint8_t('0' + v % 10)), 0x8000);
        v /= 10;
        offset = uint16_t(offset - 4);
    }
    fill_attrs(start, digits * 2u, attr);
}

void text_fill(int x1, int y1, int x2, int y2, uint16_t code, uint16_t attr) {
    uint8_t* codes = text_code_plane();
    uint8_t* attrs = text_attr_plane();
    // Both corners belong to the rectangle: columns 10 to 19 give 10 cells. The width is unsigned,
    // so x2 must not lie more than one column left of x1; y2 above y1 fills nothing.
    const unsigned width = unsigned(x2 - x1 + 1);
    for (int row = y2; row >= y1; --row) {
        const uint16_t offset = text_cell_offset(x1, row);
        text_fill_words(attrs, offset, width, attr);
        text_fill_words(codes, offset, width, code);
    }
}
