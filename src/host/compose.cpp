#include "host/compose.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "machine/analog_palette.h"
#include "machine/character_generator.h"
#include "machine/graphic_gdc.h"
#include "machine/graphics_vram.h"
#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "machine/text_gdc.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellLines = 16;
constexpr int kLineBytes = 80;
constexpr uint32_t kPlaneMask = pc98::GraphicsVram::kPlaneBytes - 1;
constexpr uint32_t kTextCodes = 0xA0000;
constexpr uint32_t kTextAttributes = 0xA2000;

// Attribute bits of a text cell.
constexpr uint8_t kAttrShown = 0x01;
constexpr uint8_t kAttrBlink = 0x02;
constexpr uint8_t kAttrReverse = 0x04;
constexpr uint8_t kAttrUnderline = 0x08;
constexpr uint8_t kAttrVerticalLine = 0x10;

// Byte b of a plane spread to eight bytes, pixel i (bit 7 - i) in byte i.
struct SpreadTable {
    std::array<uint64_t, 256> v{};
    constexpr SpreadTable() {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i)
                if (b & (0x80 >> i)) v[size_t(b)] |= uint64_t(1) << (8 * i);
    }
};
constexpr SpreadTable kSpread;

constexpr uint32_t gun8(uint8_t v) { return uint32_t(v) * 17; }

// Digital colour G R B (bits 2 1 0) at full intensity.
constexpr uint32_t digital_rgb(uint8_t grb) {
    return ((grb & 2) ? 0xFF0000u : 0) | ((grb & 4) ? 0x00FF00u : 0) | ((grb & 1) ? 0x0000FFu : 0);
}

// Colours of pixel pairs: entry (a | b << 4) holds colour a in its low half
// (the left pixel) and colour b in its high half.
using PairLut = std::array<uint64_t, 256>;

void palette_lut(const pc98::AnalogPalette& pal, PairLut& pairs) {
    std::array<uint32_t, 16> lut;
    for (int i = 0; i < 16; ++i) {
        if (pal.analog_mode()) {
            const auto& g = pal.entry(i);
            lut[size_t(i)] = (gun8(g.red) << 16) | (gun8(g.green) << 8) | gun8(g.blue);
        } else {
            // The 8-colour display shows planes 0-2 through the digital palette.
            lut[size_t(i)] = digital_rgb(pal.digital(i & 7));
        }
    }
    for (size_t k = 0; k < 256; ++k) pairs[k] = uint64_t(lut[k & 15]) | (uint64_t(lut[k >> 4]) << 32);
}

void compose_line(const uint8_t* const planes[4], uint32_t offset, const PairLut& pairs, uint32_t* out) {
    for (int x = 0; x < kLineBytes; ++x, out += 8) {
        const uint32_t o = (offset + uint32_t(x)) & kPlaneMask;
        const uint64_t idx = kSpread.v[planes[0][o]] | (kSpread.v[planes[1][o]] << 1) | (kSpread.v[planes[2][o]] << 2) |
                             (kSpread.v[planes[3][o]] << 3);
        for (int i = 0; i < 4; ++i) {
            const uint32_t two = uint32_t(idx >> (16 * i));
            const uint64_t px = pairs[(two & 15) | ((two >> 4) & 0xF0)];
            std::memcpy(out + 2 * i, &px, sizeof px);
        }
    }
}

void compose_graphics(const pc98::Machine& m, uint32_t* out) {
    const pc98::GraphicGdc& gdc = m.gdc();
    if (!gdc.display_enabled()) {
        std::fill(out, out + kComposeWidth * kComposeHeight, 0u);
        return;
    }
    PairLut pairs;
    palette_lut(m.palette(), pairs);
    const pc98::GraphicsVram& vram = m.vram();
    const int page = vram.display_page();
    const uint8_t* const planes[4] = {vram.plane(page, 0), vram.plane(page, 1), vram.plane(page, 2),
                                      vram.plane(page, 3)};
    // The screen shows area 1's lines, then area 2's; lines past both are dark.
    int y = 0;
    for (int n = 0; n < 2; ++n) {
        const pc98::GraphicGdc::Area& area = gdc.area(n);
        const int lines = std::min<int>(area.lines, kComposeHeight - y);
        const uint32_t start = area.start * 2;
        for (int i = 0; i < lines; ++i, ++y)
            compose_line(planes, start + uint32_t(i * kLineBytes), pairs, out + y * kComposeWidth);
    }
    std::fill(out + y * kComposeWidth, out + kComposeWidth * kComposeHeight, 0u);
}

// Per-frame view of one text cell: its glyph rows and how to show them.
struct CellView {
    const uint8_t* rows;
    uint32_t colour;
    uint8_t invert;     // FFh for reverse
    uint8_t underline;  // FFh: row 15 is set
    uint8_t left_line;  // 80h: vertical line at the left edge
    bool hidden;        // secret, or blinking in its dark phase
};

void compose_text(const pc98::Machine& m, uint32_t* out) {
    if (!m.mode_flip_flops().flip_flop(pc98::ModeFlipFlops::kDisplayOn)) return;
    static constexpr uint8_t kBlankRows[kCellLines] = {};
    const pc98::CharacterGenerator& cg = m.cg();
    const uint8_t* codes = m.memory().ram(kTextCodes);
    const uint8_t* attrs = m.memory().ram(kTextAttributes);
    const bool blink_dark = ((std::max<int64_t>(m.tick(), 0) >> 5) & 1) != 0;
    const uint8_t line_bit = m.mode_flip_flops().simple_graphics() ? 0 : 0x80;

    std::array<CellView, kColumns * kRows> cells;
    for (size_t i = 0; i < cells.size(); ++i) {
        const uint16_t code = uint16_t(codes[i * 2] | (codes[i * 2 + 1] << 8));
        const uint8_t a = attrs[i * 2];
        CellView& c = cells[i];
        c.hidden = !(a & kAttrShown) || ((a & kAttrBlink) && blink_dark);
        c.rows = c.hidden ? kBlankRows : cg.cell_rows(code);
        c.colour = digital_rgb(uint8_t(a >> 5));
        c.invert = (a & kAttrReverse) ? 0xFF : 0;
        c.underline = (!c.hidden && (a & kAttrUnderline)) ? 0xFF : 0;
        c.left_line = (!c.hidden && (a & kAttrVerticalLine)) ? line_bit : 0;
    }

    const pc98::TextGdc& tg = m.text_gdc();
    const int band_top = tg.band_first_row() * kCellLines;
    const int band_bottom = tg.band_last_row() * kCellLines + kCellLines - 1;
    const int shift = tg.line_offset();
    for (int y = 0; y < kComposeHeight; ++y) {
        int sy = y;
        if (y >= band_top && y <= band_bottom) {
            sy = y + shift;
            if (sy > band_bottom) continue;  // moved past the band's bottom: no text
        }
        const int row = sy / kCellLines, line = sy % kCellLines;
        const CellView* c = &cells[size_t(row * kColumns)];
        uint32_t* o = out + y * kComposeWidth;
        for (int col = 0; col < kColumns; ++col, ++c, o += 8) {
            uint8_t dots = uint8_t(c->rows[line] | c->left_line);
            if (line == kCellLines - 1) dots |= c->underline;
            dots ^= c->invert;
            if (!dots) continue;
            for (int i = 0; i < 8; ++i)
                if (dots & (0x80 >> i)) o[i] = c->colour;
        }
    }
}

}  // namespace

void compose_screen(const pc98::Machine& m, uint32_t* out) {
    compose_graphics(m, out);
    compose_text(m, out);
}
