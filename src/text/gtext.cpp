#include <cstring>

#include "graphics/plane_window.h"
#include "graphics/video.h"
#include "text/cg_ports.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

constexpr unsigned kSpanBytes = 3;  // a 16-dot row shifted within its bytes spans three

// The three bytes of a glyph row (left and right halves) shifted right by s.
void shifted_row(unsigned left, unsigned right, unsigned s, uint8_t* out) {
    const unsigned back = 8 - s;
    out[0] = uint8_t(left >> s);
    out[1] = uint8_t(((left << back) | (right >> s)) & 0xFF);
    out[2] = uint8_t((right << back) & 0xFF);
}

uint16_t glyph_offset(uint16_t x, uint16_t y) { return uint16_t(y * VRAM_LINE_BYTES + (x >> 3)); }

// Draws the selected 16 x 16 glyph with its top-left dot at (x, y): each
// row spans three bytes of the plane-0 window, shifted right by x AND 7.
// The glyph's rows are read in one go and written as one block of rows.
void draw_selected(uint16_t seg, uint16_t x, uint16_t y) {
    uint8_t dots[CG_GLYPH_BYTES];
    cg_read_lines(CG_LINES_LEFT_FIRST, dots);
    uint8_t rows[CG_GLYPH_ROWS][kSpanBytes];
    for (int r = 0; r < CG_GLYPH_ROWS; ++r) shifted_row(dots[2 * r], dots[2 * r + 1], x & 7, rows[r]);
    PlaneWindow(pc98::linear(seg, 0))
        .put_rows(glyph_offset(x, y), &rows[0][0], kSpanBytes, CG_GLYPH_ROWS, VRAM_LINE_BYTES);
}

// draw_selected port by port and byte by byte.
void draw_selected_bytewise(uint16_t seg, uint16_t x, uint16_t y) {
    uint16_t addr = glyph_offset(x, y);
    for (uint8_t r = 0; r < CG_GLYPH_ROWS; ++r, addr = uint16_t(addr + VRAM_LINE_BYTES)) {
        outportb(CG_LINE_PORT, uint8_t(r | CG_LEFT_HALF));
        const unsigned left = inportb(CG_DATA_PORT);
        outportb(CG_LINE_PORT, r);
        const unsigned right = inportb(CG_DATA_PORT);
        uint8_t row[kSpanBytes];
        shifted_row(left, right, x & 7, row);
        for (unsigned i = 0; i < kSpanBytes; ++i) pokeb(seg, uint16_t(addr + i), row[i]);
    }
}

template <void (*draw)(uint16_t, uint16_t, uint16_t)>
void put_user(int x, int y, int advance, const char* s, uint16_t colour) {
    charger_set_colour(CHARGER_RMW, uint8_t(colour & 0x0F));
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    const uint16_t seg = screen_geometry.vram_segment;
    uint16_t px = uint16_t(x);
    for (const auto* p = reinterpret_cast<const uint8_t*>(s); *p != 0; ++p) {
        cg_select_user(*p);
        draw(seg, px, uint16_t(y));
        px = uint16_t(px + advance);
    }
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
    charger_off();
}

constexpr int kGlyphDots = 16;
constexpr size_t kLongestJoined = (VRAM_LINE_BYTES - 1) / 2;  // its rows no longer than a line
constexpr int kLastDot = 0xFFFF;                              // the dot counter wraps past it

// Whether the glyphs of a string `length` long drawn from x on, each
// `advance` dots after the one before, touch one another, their rows'
// bytes following on without a gap, so the rows can be joined into one
// block.
bool joinable(int x, int advance, size_t length) {
    return advance == kGlyphDots && x >= 0 && length <= kLongestJoined && x + kGlyphDots * int(length) <= kLastDot;
}

// put_user<draw_selected> with the string's glyph rows joined into one
// block of rows written at once: where the third byte of a glyph's row meets
// the first of the next (or rows meet across a line's end), the
// read-modify-write of one colour leaves the same dots as the writes one
// after the other, in whatever order.
void put_user_joined(int x, int y, const char* s, size_t length, uint16_t colour) {
    charger_set_colour(CHARGER_RMW, uint8_t(colour & 0x0F));
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    const size_t row_bytes = 2 * length + 1;
    uint8_t block[CG_GLYPH_ROWS * VRAM_LINE_BYTES];
    for (size_t i = 0; i < length; ++i) {
        cg_select_user(uint8_t(s[i]));
        uint8_t dots[CG_GLYPH_BYTES];
        cg_read_lines(CG_LINES_LEFT_FIRST, dots);
        for (int r = 0; r < CG_GLYPH_ROWS; ++r) {
            uint8_t row[kSpanBytes];
            shifted_row(dots[2 * r], dots[2 * r + 1], unsigned(x) & 7, row);
            uint8_t* at = &block[size_t(r) * row_bytes + 2 * i];
            at[0] = i == 0 ? row[0] : uint8_t(at[0] | row[0]);
            at[1] = row[1];
            at[2] = row[2];
        }
    }
    PlaneWindow(pc98::linear(screen_geometry.vram_segment, 0))
        .put_rows(glyph_offset(uint16_t(x), uint16_t(y)), block, uint16_t(row_bytes), CG_GLYPH_ROWS, VRAM_LINE_BYTES);
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
    charger_off();
}

}  // namespace

void gtext_put_user(int x, int y, int advance, const char* s, uint16_t colour) {
    const size_t length = std::strlen(s);
    if (length > 0 && joinable(x, advance, length)) {
        put_user_joined(x, y, s, length, colour);
        return;
    }
    put_user<draw_selected>(x, y, advance, s, colour);
}

void gtext_put_user_bytewise(int x, int y, int advance, const char* s, uint16_t colour) {
    put_user<draw_selected_bytewise>(x, y, advance, s, colour);
}

void gtext_put_kanji(int x, int y, int advance, const char* sjis, uint16_t colour) {
    charger_set_colour(CHARGER_RMW, uint8_t(colour & 0x0F));
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    const uint16_t seg = screen_geometry.vram_segment;
    uint16_t px = uint16_t(x);
    for (const auto* p = reinterpret_cast<const uint8_t*>(sjis); p[0] != 0 && p[1] != 0; p += 2) {
        cg_select_jis(sjis_to_jis(uint16_t((p[0] << 8) | p[1])));
        draw_selected(seg, px, uint16_t(y));
        px = uint16_t(px + advance);
    }
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
    charger_off();
}
