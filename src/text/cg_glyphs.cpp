/*
 * Copies user characters between the character generator and memory, one glyph or all 256, and
 * keeps one saved set to put back. Each transfer turns dot access on, selects a code, moves its 32
 * bytes and ends by returning to code access. A restore needs an earlier save and frees its block.
 */
#include "files/heap.h"
#include "text/cg_ports.h"
#include "text/user_font.h"

namespace {

// With dot access on: one glyph of the selected code, the right half of each
// row read first.
void read_selected(CgGlyph& g) {
    uint8_t dots[CG_GLYPH_BYTES];
    cg_read_lines(CG_LINES_RIGHT_FIRST, dots);
    for (int r = 0; r < CG_GLYPH_ROWS; ++r) {
        // Row 0 arrives as dots[0] right, dots[1] left; the swap stores left first, the order
        // write_selected sends.
        g.row[r][0] = dots[2 * r + 1];
        g.row[r][1] = dots[2 * r];
    }
}

void write_selected(const CgGlyph& g) {
    outportb_indexed(CG_LINE_PORT, CG_LINES_LEFT_FIRST.data(), CG_DATA_PORT, &g.row[0][0], CG_LINES_LEFT_FIRST.size());
}

uint32_t glyph_linear(FarPtr base, unsigned c) { return base.linear() + c * uint32_t(sizeof(CgGlyph)); }

}  // namespace

void cg_read_glyph(uint16_t code, CgGlyph& dst) {
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    cg_select_user(uint8_t(code));
    read_selected(dst);
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
}

void cg_read_glyph(uint16_t code, FarPtr dst) {
    CgGlyph g;
    cg_read_glyph(code, g);
    far_write(dst.seg, dst.off, &g, sizeof g);
}

void cg_read_all(FarPtr dst) {
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    CgGlyph g;
    for (unsigned c = 0; c < 256; ++c) {
        cg_select_user(uint8_t(c));
        read_selected(g);
        const uint32_t at = glyph_linear(dst, c);
        // Split into a segment and an offset of 0-15, so no glyph wraps at 64K: from 5000h:0,
        // glyph 3 is at 50060h, or 5006h:0.
        far_write(uint16_t(at >> 4), uint16_t(at & 15), &g, sizeof g);
    }
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
}

void cg_write_all(FarPtr src) {
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_DOT_ACCESS);
    CgGlyph g;
    for (unsigned c = 0; c < 256; ++c) {
        const uint32_t at = glyph_linear(src, c);
        far_read(uint16_t(at >> 4), uint16_t(at & 15), &g, sizeof g);
        cg_select_user(uint8_t(c));
        write_selected(g);
    }
    outportb(MODE_FLIP_FLOP_PORT, MODE_CG_CODE_ACCESS);
}

int cg_save() {
    // The first copy stands until restored; a second save would replace it with glyphs changed
    // since.
    if (cg_save_block != 0) return 0;
    const uint16_t block = mem_alloc_para(CG_SAVE_BYTES / 16);
    if (block == 0) return 0;
    cg_read_all(FarPtr{block, 0});
    cg_save_block = block;
    return 1;
}

int cg_restore() {
    if (cg_save_block == 0) return 0;
    cg_write_all(FarPtr{cg_save_block, 0});
    mem_free(cg_save_block);
    cg_save_block = 0;
    return 1;
}
