#pragma once
// The 80 x 25 text screen: cells and attributes written straight into text
// VRAM, fills, frames, window scrolls, the smooth-scroll band, the DOS
// console's cursor and function-key line, and the save of the whole screen.
// No operation checks its coordinates: columns 0-79, rows 0-24.
#include <cstdint>

// One cell of the code plane. High byte 0: a single-byte character in the
// low byte; otherwise one half of a two-cell character.
using TextCell = uint16_t;

constexpr uint16_t text_segment = 0xA000;  // code plane; attributes 2000h bytes further
constexpr uint16_t TEXT_ATTR_OFFSET = 0x2000;
constexpr int TEXT_COLUMNS = 80;
constexpr int TEXT_ROWS = 25;
constexpr uint16_t TEXT_SCREEN_BYTES = 16384;  // both planes

// Attribute bits.
constexpr uint8_t ATTR_SHOWN = 0x01;
constexpr uint8_t ATTR_BLINK = 0x02;
constexpr uint8_t ATTR_REVERSE = 0x04;
constexpr uint8_t ATTR_UNDERLINE = 0x08;
constexpr uint8_t ATTR_VLINE = 0x10;  // vertical line at the cell's left edge (mode flip-flop 68h = 00h)
constexpr uint8_t ATTR_BLUE = 0x20;
constexpr uint8_t ATTR_RED = 0x40;
constexpr uint8_t ATTR_GREEN = 0x80;
// E1h: white (all three colours), shown.
constexpr uint8_t ATTR_WHITE = ATTR_GREEN | ATTR_RED | ATTR_BLUE | ATTR_SHOWN;
// 05h: no colour, reversed: an opaque black cell over the graphics.
constexpr uint8_t ATTR_OPAQUE_BLACK = ATTR_REVERSE | ATTR_SHOWN;

// The rectangle the window scrolls work on.
struct TextWindow {
    uint16_t window_offset;   // byte offset of the top-left cell
    uint16_t window_rows;     // bottom row - top row
    uint16_t window_columns;  // width in cells
};
// The whole screen.
constexpr TextWindow TEXT_WINDOW_FULL = {0, 24, 80};
extern TextWindow text_window_area;

// What text_save keeps until text_restore.
struct TextSave {
    uint16_t save_state;  // 0 nothing saved, 1 in a memory block, 2 in expanded memory
    uint16_t save_block;  // block segment or expanded-memory handle
    uint16_t saved_fkey;
    uint16_t saved_column;
    uint16_t saved_row;
};
extern TextSave text_saved;

// Capability flags of the text-mode BIOS extensions.
using TextBiosCaps = uint16_t;
constexpr TextBiosCaps CAPS_30LINE = 0x80;
constexpr TextBiosCaps CAPS_30LINE_NEW = 0x08;
constexpr TextBiosCaps CAPS_EXT2_MODE = 0x04;
constexpr TextBiosCaps CAPS_EXT2 = 0x02;

// Two-cell characters.
// Shift-JIS code (lead byte high) to JIS X 0208 (row high, column low).
uint16_t sjis_to_jis(uint16_t sjis);
// Left cell of the kanji with JIS code j; the right cell is left | 0080h.
constexpr TextCell kanji_cell(uint16_t jis) { return TextCell(((jis & 0xFF) << 8) | uint8_t((jis >> 8) - 0x20)); }
// Left cell of user-font character c; the right cell is left | 8000h.
constexpr TextCell user_char_cell(uint8_t c) { return TextCell(((c & 0x7F) << 8) | (0x56 + (c >> 7))); }
// A cell is the right half of a two-cell character when its high byte is
// non-zero and either byte has bit 7 set.
constexpr bool is_right_half(TextCell cell) { return (cell & 0xFF00) != 0 && (cell & 0x8080) != 0; }

// Cell output.
void text_putc(int column, int row, uint16_t code, uint16_t attr);
void text_puts(int column, int row, const char* sjis, uint16_t attr);
void text_put_uchar(int column, int row, uint16_t c, uint16_t attr);
void text_put_ustr(int column, int row, const char* s, uint16_t attr);
void text_put_unum(int column, int row, uint16_t value, uint16_t digits, uint16_t attr);
void text_fill(int x1, int y1, int x2, int y2, uint16_t code, uint16_t attr);
// Style bit 0: rounded corners.
void text_frame(int x1, int y1, int x2, int y2, uint16_t frame_attr, uint16_t inner_attr, uint16_t style);

// Windows and scrolling.
void text_window(int x1, int y1, int x2, int y2);
void text_scroll_up(uint16_t code, uint16_t attr);
void text_scroll_left(uint16_t code, uint16_t attr);
void text_scroll_region(int a, int b);
void text_scroll_reset();

// Console.
void text_clear();
void cursor_hide();
void cursor_show();
void fkey_line_hide();
void fkey_line_show();
void text_cursor_at(int column, int row);
void text_cursor_get(uint16_t& column, uint16_t& row);
uint16_t text_fkey_state();

// Save and restore of the whole text screen (1 done, 0 not).
int text_save(int allow_block);
int text_restore();

// Text-mode BIOS extensions.
TextBiosCaps text_bios_caps();
void text_set_lines(uint16_t lines);
void text_set_mode(uint16_t mask_value);
void text_bios_save();
void text_bios_restore();
