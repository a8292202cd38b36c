#pragma once
// Byte access to the plane windows of the draw page for the drawing
// routines: one lookup of the machine's memory per call, then plain stores
// at linear addresses (the windows apply the draw page and the charger).
#include <cstdint>

#include "graphics/video.h"
#include "machine/bus.h"

constexpr uint32_t PLANE_WINDOW_LINEAR[4] = {
    pc98::linear(VRAM_PLANE_SEGMENTS[0], 0), pc98::linear(VRAM_PLANE_SEGMENTS[1], 0),
    pc98::linear(VRAM_PLANE_SEGMENTS[2], 0), pc98::linear(VRAM_PLANE_SEGMENTS[3], 0)};
constexpr uint32_t PLANE0_LINEAR = PLANE_WINDOW_LINEAR[0];

class PlaneWindow {
public:
    explicit PlaneWindow(uint32_t base = PLANE0_LINEAR) : memory_(pc98::Machine::current().memory()), base_(base) {}

    // `offset` is taken within the 64 KB segment, as the 8086 forms addresses.
    void put(uint16_t offset, uint8_t value) { memory_.write8(base_ + offset, value); }
    uint8_t get(uint16_t offset) const { return memory_.read8(base_ + offset); }

    // `rows` rows of `row_bytes` bytes, row r at offset + r * pitch, moved
    // as string instructions move them: src and dst hold the rows back to
    // back. A block that would run past the end of the segment goes byte by
    // byte, its offsets wrapping as the 8086 wraps them.
    void put_rows(uint16_t offset, const uint8_t* src, uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        if (in_segment(offset, row_bytes, rows, pitch)) {
            memory_.write_rows(base_ + offset, src, row_bytes, rows, pitch);
            return;
        }
        for (uint16_t r = 0; r < rows; ++r, offset = uint16_t(offset + pitch))
            for (uint16_t i = 0; i < row_bytes; ++i) put(uint16_t(offset + i), *src++);
    }
    void fill_rows(uint16_t offset, uint8_t value, uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        if (in_segment(offset, row_bytes, rows, pitch)) {
            memory_.fill_rows(base_ + offset, value, row_bytes, rows, pitch);
            return;
        }
        for (uint16_t r = 0; r < rows; ++r, offset = uint16_t(offset + pitch))
            for (uint16_t i = 0; i < row_bytes; ++i) put(uint16_t(offset + i), value);
    }
    void get_rows(uint16_t offset, uint8_t* dst, uint16_t row_bytes, uint16_t rows, uint16_t pitch) const {
        if (in_segment(offset, row_bytes, rows, pitch)) {
            memory_.read_rows(base_ + offset, dst, row_bytes, rows, pitch);
            return;
        }
        for (uint16_t r = 0; r < rows; ++r, offset = uint16_t(offset + pitch))
            for (uint16_t i = 0; i < row_bytes; ++i) *dst++ = get(uint16_t(offset + i));
    }

    // The same rows at `offset` in each of the four plane windows in turn,
    // window k's rows from src + k * plane_stride: put_rows through
    // PLANE_WINDOW_LINEAR[k] for k = 0..3.
    static void put_planes(uint16_t offset, const uint8_t* src, uint16_t plane_stride, uint16_t row_bytes,
                           uint16_t rows, uint16_t pitch) {
        if (in_segment(offset, row_bytes, rows, pitch)) {
            pc98::Machine::current().memory().write_planes(offset, src, plane_stride, row_bytes, rows, pitch);
            return;
        }
        put_planes_apart(offset, src, plane_stride, row_bytes, rows, pitch);
    }

    // `count` blocks of rows of 2 bytes side by side from `offset` on, block
    // j's four planes from squares[j], plane_stride apart: put_planes of
    // each block in turn at offset + 2 * j.
    static void put_squares(uint16_t offset, const uint8_t* const* squares, uint16_t count, uint16_t plane_stride,
                            uint16_t rows, uint16_t pitch) {
        constexpr uint16_t square_bytes = uint16_t(pc98::GraphicsVram::kSquareBytes);
        if (in_segment(offset, uint16_t(count * square_bytes), rows, pitch)) {
            pc98::Machine::current().memory().write_squares(offset, squares, count, plane_stride, rows, pitch);
            return;
        }
        for (uint16_t j = 0; j < count; ++j)
            put_planes(uint16_t(offset + j * square_bytes), squares[j], plane_stride, square_bytes, rows, pitch);
    }

    // `blocks` such rows of squares, block k at offsets[k] (each below
    // 10000h) from squares + k * count: put_squares of each in turn.
    static void put_square_blocks(const uint32_t* offsets, uint16_t blocks, const uint8_t* const* squares,
                                  uint16_t count, uint16_t plane_stride, uint16_t rows, uint16_t pitch) {
        constexpr uint16_t square_bytes = uint16_t(pc98::GraphicsVram::kSquareBytes);
        for (uint16_t k = 0; k < blocks; ++k)
            if (!in_segment(uint16_t(offsets[k]), uint16_t(count * square_bytes), rows, pitch)) {
                for (uint16_t b = 0; b < blocks; ++b)
                    put_squares(uint16_t(offsets[b]), squares + b * count, count, plane_stride, rows, pitch);
                return;
            }
        pc98::Machine::current().memory().write_square_blocks(offsets, blocks, squares, count, plane_stride, rows,
                                                              pitch);
    }

    // A masked block in the four planes together: the mask's rows at src,
    // plane k's at src + (k + 1) * plane_stride; each byte of every plane
    // becomes (old & ~mask) | bits. The bytes are where writes through the
    // plane-0 window reach all four planes under the charger: offset a of
    // the 64 KB segment at a mod 32 KB in each plane.
    static void mask_planes(uint16_t offset, const uint8_t* src, uint16_t plane_stride, uint16_t row_bytes,
                            uint16_t rows, uint16_t pitch) {
        const uint16_t in_plane = uint16_t(offset % PLANE_BYTES);
        if (inside_plane(in_plane, row_bytes, rows, pitch)) {
            pc98::Machine::current().memory().mask_planes(in_plane, src, plane_stride, row_bytes, rows, pitch);
            return;
        }
        mask_planes_apart(offset, src, plane_stride, row_bytes, rows, pitch);
    }

    // mask_planes of rows of 1 to 8 bytes given as words, one a row of the
    // bits every plane keeps and of the bits each plane takes
    // (GraphicsVram::mask_planes_words).
    static void mask_planes_words(uint16_t offset, const uint64_t* words, uint16_t word_stride, uint16_t row_bytes,
                                  uint16_t rows, uint16_t pitch) {
        const uint16_t in_plane = uint16_t(offset % PLANE_BYTES);
        if (inside_plane(in_plane, row_bytes, rows, pitch)) {
            pc98::Machine::current().memory().mask_planes_words(in_plane, words, word_stride, row_bytes, rows, pitch);
            return;
        }
        for (uint16_t r = 0; r < rows; ++r)
            mask_planes_apart(uint16_t(offset + r * pitch),
                              pc98::GraphicsVram::masked_row(words, word_stride, r).data(),
                              uint16_t(pc98::GraphicsVram::kWordBytes), row_bytes, 1, pitch);
    }

private:
    static constexpr uint32_t PLANE_BYTES = pc98::GraphicsVram::kPlaneBytes;

    // mask_planes of a block that runs past the end of a plane, byte by byte.
    [[gnu::noinline]] static void mask_planes_apart(uint16_t offset, const uint8_t* src, uint16_t plane_stride,
                                                    uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        for (uint16_t r = 0; r < rows; ++r, offset = uint16_t(offset + pitch))
            for (uint16_t i = 0; i < row_bytes; ++i, ++src) {
                const uint16_t at = uint16_t((offset + i) % PLANE_BYTES);
                for (int k = 0; k < 4; ++k) {
                    PlaneWindow w(PLANE_WINDOW_LINEAR[k]);
                    w.put(at, uint8_t((w.get(at) & ~*src) | src[(k + 1) * plane_stride]));
                }
            }
    }

    // put_planes of a block that runs past the end of the segment, out of
    // line so that the common case costs only its test.
    [[gnu::noinline]] static void put_planes_apart(uint16_t offset, const uint8_t* src, uint16_t plane_stride,
                                                   uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        for (uint32_t base : PLANE_WINDOW_LINEAR) {
            PlaneWindow(base).put_rows(offset, src, row_bytes, rows, pitch);
            src += plane_stride;
        }
    }

    // Whether the rows from `in_plane` on end inside the plane.
    static bool inside_plane(uint16_t in_plane, uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        return rows == 0 || uint32_t(in_plane) + uint32_t(rows - 1) * pitch + row_bytes <= PLANE_BYTES;
    }

    static bool in_segment(uint16_t offset, uint16_t row_bytes, uint16_t rows, uint16_t pitch) {
        return rows == 0 || uint32_t(offset) + uint32_t(rows - 1) * pitch + row_bytes <= 0x10000u;
    }

    pc98::Memory& memory_;
    uint32_t base_;
};

inline void charger_mode(uint8_t mode) { outportb(PORT_CHARGER_MODE, mode); }
inline void charger_tiles(uint8_t t0, uint8_t t1, uint8_t t2, uint8_t t3) {
    outportb(PORT_CHARGER_TILE, t0);
    outportb(PORT_CHARGER_TILE, t1);
    outportb(PORT_CHARGER_TILE, t2);
    outportb(PORT_CHARGER_TILE, t3);
}
// Mode and four equal tiles with interrupts disabled, the flag restored after.
inline void charger_load(uint8_t mode, uint8_t tile) {
    const bool was = interrupts_enabled();
    disable();
    charger_mode(mode);
    charger_tiles(tile, tile, tile, tile);
    if (was) enable();
}
