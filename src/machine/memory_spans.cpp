#include "memory.h"

#include <cstddef>

namespace pc98 {

namespace {

constexpr uint32_t kWindowBytes = Memory::kWindowBytes;
static_assert(kWindowBytes == GraphicsVram::kPlaneBytes);

// The plane and the block in it when every byte of the block lies in one
// plane window (the windows start on multiples of their size).
bool one_window(uint32_t lin, uint32_t row_bytes, uint32_t rows, uint32_t pitch, int& plane, PlaneSpan& span) {
    if (!Memory::window(lin, plane)) return false;
    const uint32_t offset = lin & (kWindowBytes - 1);
    const uint64_t end = uint64_t(offset) + uint64_t(rows - 1) * pitch + row_bytes;
    if (end > kWindowBytes) return false;
    span = PlaneSpan{offset, row_bytes, rows, pitch};
    return true;
}

uint32_t address(uint32_t lin, uint32_t r, uint32_t pitch, uint32_t i) {
    return uint32_t((uint64_t(lin) + uint64_t(r) * pitch + i) & (Memory::kSize - 1));
}

// write_planes of a block that does not fit in a window: one block access
// per plane. Kept out of line, so the common case costs only its test.
[[gnu::noinline]] void write_planes_apart(Memory& memory, uint32_t offset, const uint8_t* src, uint32_t plane_stride,
                                          uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        memory.write_rows(Memory::kWindowStart[p] + offset, src + size_t(p) * plane_stride, row_bytes, rows, pitch);
}

}  // namespace

void Memory::write_rows(uint32_t lin, const uint8_t* src, uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.write_rows(plane, span, src);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t i = 0; i < row_bytes; ++i) write8(address(lin, r, pitch, i), *src++);
}

void Memory::write_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                          uint32_t pitch) {
    if (rows != 0 && row_bytes != 0 && uint64_t(offset) + uint64_t(rows - 1) * pitch + row_bytes <= kWindowBytes) {
        vram_.write_planes(PlaneSpan{offset, row_bytes, rows, pitch}, src, plane_stride);
        return;
    }
    write_planes_apart(*this, offset, src, plane_stride, row_bytes, rows, pitch);
}

void Memory::fill_rows(uint32_t lin, uint8_t value, uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.fill_rows(plane, span, value);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t i = 0; i < row_bytes; ++i) write8(address(lin, r, pitch, i), value);
}

void Memory::read_rows(uint32_t lin, uint8_t* dst, uint32_t row_bytes, uint32_t rows, uint32_t pitch) const {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.read_rows(plane, span, dst);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t i = 0; i < row_bytes; ++i) *dst++ = read8(address(lin, r, pitch, i));
}

}  // namespace pc98
