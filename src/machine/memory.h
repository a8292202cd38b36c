#pragma once
#include <cstdint>
#include <vector>

#include "far_ptr.h"
#include "graphics_vram.h"

namespace pc98 {

// The 1 MiB address space. Everything is plain RAM except the graphics plane
// windows (A8000h-BFFFFh: planes 0-2, E0000h-E7FFFh: plane 3), which go to
// the graphics VRAM and its charger.
class Memory {
public:
    static constexpr uint32_t kSize = 1u << 20;

    explicit Memory(GraphicsVram& vram) : ram_(kSize, 0), vram_(vram) {}

    uint8_t read8(uint32_t lin) const {
        int plane;
        if (window(lin, plane)) return vram_.read(plane, lin & 0x7FFF);
        return ram_[lin];
    }
    void write8(uint32_t lin, uint8_t v) {
        int plane;
        if (window(lin, plane)) {
            vram_.write(plane, lin & 0x7FFF, v);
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
    // The same block at `offset` from the start of each plane window in
    // turn, plane p's rows from src + p * plane_stride: write_rows of plane
    // p's window + offset for p = 0..3.
    void write_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                      uint32_t pitch);

    // Plain RAM outside the plane windows, for bulk access by the machine's
    // own devices and by callers that know their block is ordinary memory.
    uint8_t* ram(uint32_t lin) { return ram_.data() + lin; }
    const uint8_t* ram(uint32_t lin) const { return ram_.data() + lin; }

    static bool window(uint32_t lin, int& plane) {
        if (lin - 0xA8000u < 0x18000u) {
            plane = int((lin - 0xA8000u) >> 15);
            return true;
        }
        if (lin - 0xE0000u < 0x8000u) {
            plane = 3;
            return true;
        }
        return false;
    }

private:
    std::vector<uint8_t> ram_;
    GraphicsVram& vram_;
};

}  // namespace pc98
