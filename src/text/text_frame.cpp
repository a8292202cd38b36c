#include "text/cg_ports.h"
#include "text/text_vram.h"

namespace {

constexpr uint16_t kHorizontalLine = 0x95;
constexpr uint16_t kBlank = 0x20;

// Blanks a half character that the frame's edges would cut: the left half
// outside x1 when x1 holds a right half, and a right half standing at x2 + 1.
// Cells beyond the screen's sides are left alone.
void clear_cut_halves(uint8_t* codes, int x1, int x2, int row) {
    if (x1 > 0 && is_right_half(text_load_word(codes, text_cell_offset(x1, row))))
        text_store_word(codes, text_cell_offset(x1 - 1, row), kBlank);
    if (x2 + 1 < TEXT_COLUMNS && is_right_half(text_load_word(codes, text_cell_offset(x2 + 1, row))))
        text_store_word(codes, text_cell_offset(x2 + 1, row), kBlank);
}

void edge_row(uint8_t* codes, uint8_t* attrs, int x1, int x2, int row, uint16_t left, uint16_t attr) {
    clear_cut_halves(codes, x1, x2, row);
    const uint16_t offset = text_cell_offset(x1, row);
    const unsigned last = unsigned(x2 - x1);
    for (unsigned i = 0; i <= last; ++i) {
        text_store_word(attrs, uint16_t(offset + i * 2), attr);
        text_store_word(codes, uint16_t(offset + i * 2), kHorizontalLine);
    }
    text_store_word(codes, offset, left);
    text_store_word(codes, uint16_t(offset + last * 2), uint16_t(left + 1));
}

}  // namespace

void text_frame(int x1, int y1, int x2, int y2, uint16_t frame_attr, uint16_t inner_attr, uint16_t style) {
    outportb(MODE_FLIP_FLOP_PORT, MODE_ATTR_VLINE);  // attribute bit 4 draws the cell's left edge line
    uint8_t* codes = text_code_plane();
    uint8_t* attrs = text_attr_plane();
    const uint16_t corner = (style & 1) ? 0x9C : 0x98;
    const uint16_t line_attr = uint16_t(frame_attr & ~ATTR_VLINE);
    const uint16_t side_attr = uint16_t(frame_attr | ATTR_VLINE);

    edge_row(codes, attrs, x1, x2, y1, corner, line_attr);
    const unsigned last = unsigned(x2 - x1);
    for (int row = y1 + 1; row < y2; ++row) {
        clear_cut_halves(codes, x1, x2, row);
        const uint16_t offset = text_cell_offset(x1, row);
        for (unsigned i = 0; i <= last; ++i) {
            text_store_word(codes, uint16_t(offset + i * 2), kBlank);
            text_store_word(attrs, uint16_t(offset + i * 2), inner_attr);
        }
        text_store_word(attrs, offset, side_attr);
        text_store_word(attrs, uint16_t(offset + last * 2), side_attr);
    }
    edge_row(codes, attrs, x1, x2, y2, uint16_t(corner + 2), line_attr);
}
