#pragma once
#include <array>
#include <cstdint>

#include "graphics_charger.h"
#include "port_device.h"

namespace pc98 {

// A block of rows inside one plane: `rows` rows of `row_bytes` bytes, row r
// starting at offset + r * pitch, every byte below the plane's end.
struct PlaneSpan {
    uint32_t offset;
    uint32_t row_bytes;
    uint32_t rows;
    uint32_t pitch;
};

// Graphics VRAM: two pages of four planes of 32768 bytes. The CPU reaches the
// draw page (port A6h) through the plane windows A800h, B000h, B800h, E000h;
// the display page (port A4h) is what the monitor shows. Window accesses pass
// through the graphics charger (ports 7Ch, 7Eh).
//
// Every write through a window bumps the version of each display line
// (80 bytes of every plane) of the draw page that it touched, so the monitor
// can tell which lines changed since it last looked.
class GraphicsVram : public PortDevice {
public:
    static constexpr uint32_t kPlaneBytes = 32768;
    static constexpr int kPages = 2;
    static constexpr int kPlanes = 4;
    static constexpr uint32_t kLineBytes = 80;
    // A 16-dot square: 16 rows of 2 bytes.
    static constexpr uint32_t kSquareBytes = 2, kSquareRows = 16;
    // 400 display lines, then lines 400-409 for the 768 bytes past them,
    // which a display area started late in the plane shows.
    static constexpr int kVersionLines = int((kPlaneBytes + kLineBytes - 1) / kLineBytes);

    void out(uint16_t port, uint8_t value) override {
        switch (port) {
        case 0xA4: display_page_ = value & 1; break;
        case 0xA6: draw_page_ = value & 1; break;
        case 0x7C: charger_.write_mode(value); break;
        case 0x7E: charger_.write_tile(value); break;
        default: break;
        }
    }
    uint8_t in(uint16_t port) override {
        switch (port) {
        case 0xA4: return uint8_t(display_page_);
        case 0xA6: return uint8_t(draw_page_);
        default: return 0xFF;
        }
    }

    // A CPU read of plane window `plane` at byte `offset` (0..7FFFh) of the draw page.
    uint8_t read(int plane, uint32_t offset) const {
        if (charger_.op() != GraphicsCharger::Op::TileWrite) return planes_[draw_page_][plane][offset];
        // Compare read: 1 where every included plane equals its tile bit.
        uint8_t result = 0xFF;
        const uint8_t inc = charger_.included_planes();
        for (int p = 0; p < kPlanes; ++p)
            if (inc & (1 << p)) result &= uint8_t(~(planes_[draw_page_][p][offset] ^ charger_.tile(p)));
        return result;
    }

    // A CPU write of `value` to plane window `plane` at `offset` of the draw page.
    void write(int plane, uint32_t offset, uint8_t value) {
        ++versions_[draw_page_][offset / kLineBytes];
        auto& page = planes_[draw_page_];
        switch (charger_.op()) {
        case GraphicsCharger::Op::Off: page[plane][offset] = value; return;
        case GraphicsCharger::Op::TileWrite: {
            const uint8_t inc = charger_.included_planes();
            for (int p = 0; p < kPlanes; ++p)
                if (inc & (1 << p)) page[p][offset] = charger_.tile(p);
            return;
        }
        case GraphicsCharger::Op::ReadModifyWrite: {
            const uint8_t inc = charger_.included_planes();
            for (int p = 0; p < kPlanes; ++p)
                if (inc & (1 << p)) page[p][offset] = uint8_t((page[p][offset] & ~value) | (charger_.tile(p) & value));
            return;
        }
        }
    }

    // Blocks of window accesses, each the same as read() or write() of every
    // byte of `span` in turn (row by row, byte by byte), with the draw page
    // and the charger looked at once. `src` and `dst` hold the rows back to
    // back, row_bytes each.
    void write_rows(int plane, PlaneSpan span, const uint8_t* src);
    void fill_rows(int plane, PlaneSpan span, uint8_t value);
    void read_rows(int plane, PlaneSpan span, uint8_t* dst) const;
    // The same block in every plane window in turn: write_rows(p, span,
    // src + p * plane_stride) for p = 0..3.
    void write_planes(PlaneSpan span, const uint8_t* src, uint32_t plane_stride);
    // A masked block in every plane: `src` holds the mask's rows, plane p's
    // rows follow at src + (p + 1) * plane_stride. Byte by byte in turn, row
    // by row, each plane window's byte is read and written back with the
    // mask's bits cleared and the plane's bits set: (old & ~mask) | bits.
    void mask_planes(PlaneSpan span, const uint8_t* src, uint32_t plane_stride);
    // mask_planes of rows of 1 to kWordBytes bytes, each row of the mask and
    // of every plane given as one word, byte i of the row in bits 8i..8i+7:
    // words[r] holds the bits every plane keeps of row r (the mask's bits
    // inverted, all 1 past the row), words[(p + 1) * word_stride + r] the
    // bits plane p takes (0 past the row).
    void mask_planes_words(PlaneSpan span, const uint64_t* words, uint32_t word_stride);
    // Row r of such words as the bytes mask_planes takes: the mask's
    // kWordBytes bytes, then each plane's, kWordBytes apart.
    static constexpr uint32_t kWordBytes = 8;
    static constexpr uint32_t kMaskedBlocks = 1 + kPlanes;  // the mask, then the planes
    using MaskedRow = std::array<uint8_t, kMaskedBlocks * kWordBytes>;
    static MaskedRow masked_row(const uint64_t* words, uint32_t word_stride, uint32_t r) {
        MaskedRow row;
        for (uint32_t k = 0; k < kMaskedBlocks; ++k) {
            const uint64_t w = k == 0 ? ~words[r] : words[k * word_stride + r];
            for (uint32_t i = 0; i < kWordBytes; ++i) row[k * kWordBytes + i] = uint8_t(w >> (8 * i));
        }
        return row;
    }
    // span.row_bytes / 2 blocks of rows of 2 bytes side by side, block j
    // from squares[j]: write_planes of {span.offset + 2 * j, 2, span.rows,
    // span.pitch} from squares[j] for each j in turn.
    void write_squares(PlaneSpan span, const uint8_t* const* squares, uint32_t plane_stride);
    // `blocks` such rows of squares, block k at offsets[k] from squares +
    // k * (span.row_bytes / 2): write_squares of each in turn, span.offset
    // taken from offsets[k].
    void write_square_blocks(PlaneSpan span, const uint32_t* offsets, uint32_t blocks, const uint8_t* const* squares,
                             uint32_t plane_stride);

    int display_page() const { return display_page_; }
    int draw_page() const { return draw_page_; }
    const GraphicsCharger& charger() const { return charger_; }

    // Bumped at least once by every window write that touched line `line`
    // (0..kVersionLines - 1) of page `page`; starts at 0 and wraps.
    uint32_t line_version(int page, int line) const { return versions_[page][line]; }
    // Every line's of page `page`, line 0 first.
    const uint32_t* line_versions(int page) const { return versions_[page].data(); }

    // Direct plane storage, for the monitor and for tests (not versioned).
    uint8_t* plane(int page, int plane) { return planes_[page][plane].data(); }
    const uint8_t* plane(int page, int plane) const { return planes_[page][plane].data(); }

private:
    void touch_lines(PlaneSpan span);
    // write_squares of squares along their 16 lines with the charger off;
    // false, with nothing written, for any other span.
    bool squares_along_lines(PlaneSpan span, const uint8_t* const* squares, uint32_t plane_stride);
    void tile_rows(PlaneSpan span);

    using Plane = std::array<uint8_t, kPlaneBytes>;
    std::array<std::array<Plane, kPlanes>, kPages> planes_{};
    std::array<std::array<uint32_t, kVersionLines>, kPages> versions_{};
    int display_page_ = 0;
    int draw_page_ = 0;
    GraphicsCharger charger_;
};

}  // namespace pc98
