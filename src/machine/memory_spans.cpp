#include "memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

// Bytes from `lin` (below 1 MiB) to the next edge of a plane window or the
// end of the address space, at most n: a run that is all plain RAM or all
// one window.
uint32_t run_from(uint32_t lin, size_t n) {
    int plane;
    uint32_t end;
    if (Memory::window(lin, plane))
        end = (lin | (kWindowBytes - 1)) + 1;
    else
        end = lin < Memory::kWindowStart[0]   ? Memory::kWindowStart[0]
              : lin < Memory::kWindowStart[3] ? Memory::kWindowStart[3]
                                              : Memory::kSize;
    return uint32_t(std::min<size_t>(n, end - lin));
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

void Memory::write_block(uint32_t lin, const uint8_t* src, size_t n) {
    while (n > 0) {
        lin &= kSize - 1;
        const uint32_t run = run_from(lin, n);
        int plane;
        if (window(lin, plane))
            vram_.write_rows(plane, PlaneSpan{lin & (kWindowBytes - 1), run, 1, 0}, src);
        else
            std::memcpy(ram_.get() + lin, src, run);
        lin += run;
        src += run;
        n -= run;
    }
}

void Memory::read_block(uint32_t lin, uint8_t* dst, size_t n) const {
    while (n > 0) {
        lin &= kSize - 1;
        const uint32_t run = run_from(lin, n);
        int plane;
        if (window(lin, plane))
            vram_.read_rows(plane, PlaneSpan{lin & (kWindowBytes - 1), run, 1, 0}, dst);
        else
            std::memcpy(dst, ram_.get() + lin, run);
        lin += run;
        dst += run;
        n -= run;
    }
}

void Memory::write_rows(uint32_t lin, const uint8_t* src, uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.write_rows(plane, span, src);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r, src += row_bytes) write_block(address(lin, r, pitch, 0), src, row_bytes);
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
    for (uint32_t r = 0; r < rows; ++r, dst += row_bytes) read_block(address(lin, r, pitch, 0), dst, row_bytes);
}

}  // namespace pc98
