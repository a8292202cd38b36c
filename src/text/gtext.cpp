#include "graphics/video.h"
#include "text/cg_ports.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

// Draws the selected 16 x 16 glyph with its top-left dot at (x, y): each
// row spans three bytes of the plane-0 window, shifted right by x AND 7.
void draw_selected(uint16_t seg, uint16_t x, uint16_t y) {
    const unsigned s = x & 7;
    const unsigned back = 8 - s;
    uint16_t addr = uint16_t(y * VRAM_LINE_BYTES + (x >> 3));
    for (uint8_t r = 0; r < 16; ++r, addr = uint16_t(addr + VRAM_LINE_BYTES)) {
        outportb(CG_LINE_PORT, uint8_t(r | CG_LEFT_HALF));
        const unsigned left = inportb(CG_DATA_PORT);
        outportb(CG_LINE_PORT, r);
        const unsigned right = inportb(CG_DATA_PORT);
        pokeb(seg, addr, uint8_t(left >> s));
        pokeb(seg, uint16_t(addr + 1), uint8_t(((left << back) | (right >> s)) & 0xFF));
        pokeb(seg, uint16_t(addr + 2), uint8_t((right << back) & 0xFF));
    }
}

}  // namespace

void gtext_put_user(int x, int y, int advance, const char* s, uint16_t colour) {
    charger_set_colour(CHARGER_RMW, uint8_t(colour & 0x0F));
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    const uint16_t seg = screen_geometry.vram_segment;
    uint16_t px = uint16_t(x);
    for (const auto* p = reinterpret_cast<const uint8_t*>(s); *p != 0; ++p) {
        cg_select_user(*p);
        draw_selected(seg, px, uint16_t(y));
        px = uint16_t(px + advance);
    }
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
    charger_off();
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
