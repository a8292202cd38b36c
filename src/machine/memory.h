#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "far_ptr.h"
#include "graphics_vram.h"

namespace pc98 {

// The 1 MiB address space. Everything is plain RAM except the graphics plane
// windows (A8000h-BFFFFh: planes 0-2, E0000h-E7FFFh: plane 3), which go to
// the graphics VRAM and its charger.
class Memory {
public:
    static constexpr uint32_t kSize = 1u << 20;

    // Text VRAM: 80 x 25 cells of two bytes, codes at A0000h, attributes
    // (the even bytes) at A2000h.
    static constexpr uint32_t kTextCodes = 0xA0000;
    static constexpr uint32_t kTextAttributes = 0xA2000;
    static constexpr int kTextColumns = 80;
    static constexpr int kTextRows = 25;
    static constexpr uint32_t kTextRowBytes = kTextColumns * 2;

    // Where each plane window starts: planes 0-2 back to back from A8000h
    // (segments A800h, B000h, B800h), plane 3 at E0000h (E000h); each
    // shows one plane.
    static constexpr uint32_t kWindowStart[4] = {0xA8000, 0xB0000, 0xB8000, 0xE0000};
    static constexpr uint32_t kWindowBytes = GraphicsVram::kPlaneBytes;

    // The address space starts zeroed; pages the program never touches are
    // never touched by the host either.
    explicit Memory(GraphicsVram& vram) : ram_(static_cast<uint8_t*>(std::calloc(kSize, 1))), vram_(vram) {
        if (!ram_) throw std::bad_alloc();
    }

    uint8_t read8(uint32_t lin) const {
        int plane;
        if (window(lin, plane)) return vram_.read(plane, lin & (kWindowBytes - 1));
        return ram_[lin];
    }
    void write8(uint32_t lin, uint8_t v) {
        int plane;
        if (window(lin, plane)) {
            vram_.write(plane, lin & (kWindowBytes - 1), v);
            return;
        }
        ram_[lin] = v;
    }

    // Words are little-endian; the offset wraps within the segment as on the 8086.
    uint8_t read8(uint16_t seg, uint16_t off) const { return read8(linear(seg, off)); }
    void write8(uint16_t seg, uint16_t off, uint8_t v) { write8(linear(seg, off), v); }
    uint16_t read16(uint16_t seg, uint16_t off) const {
        return uint16_t(read8(seg, off) | (read8(seg, uint16_t(off + 1)) << 8));
    }
    void write16(uint16_t seg, uint16_t off, uint16_t v) {
        write8(seg, off, uint8_t(v));
        write8(seg, uint16_t(off + 1), uint8_t(v >> 8));
    }

    // String moves over `rows` rows of `row_bytes` bytes, row r starting at
    // lin + r * pitch: the same as read8/write8 of each byte in turn, row by
    // row. A block inside one plane window goes to the graphics VRAM as one
    // block access; any other block goes byte by byte.
    void write_rows(uint32_t lin, const uint8_t* src, uint32_t row_bytes, uint32_t rows, uint32_t pitch);
    void fill_rows(uint32_t lin, uint8_t value, uint32_t row_bytes, uint32_t rows, uint32_t pitch);
    void read_rows(uint32_t lin, uint8_t* dst, uint32_t row_bytes, uint32_t rows, uint32_t pitch) const;
    // n bytes from `lin` on, the address wrapping at 1 MiB: the same as
    // write8/read8 of each byte in turn, with runs of plain RAM copied at
    // once and runs inside one plane window as one block access.
    void write_block(uint32_t lin, const uint8_t* src, size_t n);
    void read_block(uint32_t lin, uint8_t* dst, size_t n) const;
    void fill_block(uint32_t lin, uint8_t value, size_t n);
    // n bytes from `src` to `dst`, the same as reading and writing each byte
    // in turn from the first on (a string move going up): where the
    // destination starts inside the source, the bytes moved first repeat.
    void copy_block(uint32_t dst, uint32_t src, size_t n);
    // The same block at `offset` from the start of each plane window in
    // turn, plane p's rows from src + p * plane_stride: write_rows of plane
    // p's window + offset for p = 0..3.
    void write_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                      uint32_t pitch);
    // A masked block at `offset` from the start of every plane window, the
    // mask's rows at src and plane p's at src + (p + 1) * plane_stride: row
    // by row, byte by byte, each plane window's byte read and written back
    // as (old & ~mask) | bits, plane 0 first.
    void mask_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                     uint32_t pitch);
    // mask_planes of rows of 1 to 8 bytes given as words, one a row of the
    // bits every plane keeps and of the bits each plane takes
    // (GraphicsVram::mask_planes_words).
    void mask_planes_words(uint32_t offset, const uint64_t* words, uint32_t word_stride, uint32_t row_bytes,
                           uint32_t rows, uint32_t pitch);
    // `count` blocks of rows of 2 bytes side by side from `offset` on, block
    // j from squares[j]: write_planes(offset + 2 * j, squares[j],
    // plane_stride, 2, rows, pitch) for j = 0..count - 1.
    void write_squares(uint32_t offset, const uint8_t* const* squares, uint32_t count, uint32_t plane_stride,
                       uint32_t rows, uint32_t pitch);
    // `blocks` such rows of squares, block k at offsets[k] from squares +
    // k * count: write_squares of each in turn.
    void write_square_blocks(const uint32_t* offsets, uint32_t blocks, const uint8_t* const* squares, uint32_t count,
                             uint32_t plane_stride, uint32_t rows, uint32_t pitch);

    // Plain RAM outside the plane windows, for bulk access by the machine's
    // own devices and by callers that know their block is ordinary memory.
    uint8_t* ram(uint32_t lin) { return ram_.get() + lin; }
    const uint8_t* ram(uint32_t lin) const { return ram_.get() + lin; }
    // Whether n bytes from `lin` on are all plain RAM, short of the end of
    // the address space: a block ram(lin) reaches whole.
    static bool plain_ram(uint32_t lin, size_t n);

    static bool window(uint32_t lin, int& plane) {
        if (lin - kWindowStart[0] < 3 * kWindowBytes) {
            plane = int((lin - kWindowStart[0]) / kWindowBytes);
            return true;
        }
        if (lin - kWindowStart[3] < kWindowBytes) {
            plane = 3;
            return true;
        }
        return false;
    }

    // Change counter of text row `row` (0..24): it moves whenever the row's
    // codes or attributes differ from when it was last asked, whichever way
    // they were written (byte writes or a direct pointer into text VRAM), so
    // the write path pays nothing for it.
    uint32_t text_row_version(int row) const;

private:
    struct FreeRam {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t[], FreeRam> ram_;
    GraphicsVram& vram_;
    // The text rows as last seen, codes then attributes, and their counters.
    mutable std::array<std::array<uint8_t, 2 * kTextRowBytes>, kTextRows> text_seen_{};
    mutable std::array<uint32_t, kTextRows> text_versions_{};
};

}  // namespace pc98
