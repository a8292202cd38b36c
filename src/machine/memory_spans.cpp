/*
 * Moves, fills, masks and reads bytes in the 1 MiB address space, part of which is plain RAM in
 * ram_ and part windows onto the graphics planes in vram_. An operation on rows first tests
 * whether its whole extent lies in one window and, if so, hands vram_ a single PlaneSpan.
 * Otherwise it falls back to smaller pieces, down to blocks that for_each_run cuts at window edges
 * or to single read8 and write8 calls. Both paths must leave the same bytes behind.
 */
#include "memory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pc98 {

namespace {

// Offsets are taken with the mask kWindowBytes - 1, so this has to stay a power of two.
constexpr uint32_t kWindowBytes = Memory::kWindowBytes;

// The plane and the block in it when every byte of the block lies in one
// plane window (the windows start on multiples of their size).
bool one_window(uint32_t lin, uint32_t row_bytes, uint32_t rows, uint32_t pitch, int& plane, PlaneSpan& span) {
    if (!Memory::window(lin, plane)) return false;
    const uint32_t offset = lin & (kWindowBytes - 1);
    // The exclusive end of the last row: offset 100 with 3 rows of 2 bytes at pitch 80 gives 100 +
    // 160 + 2 = 262. The sum is 64-bit so that a huge pitch cannot wrap and pass the test. Callers
    // rule out rows == 0 first, as rows - 1 would wrap.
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
    // Inside a window, setting the low bits and adding one gives its end. Outside, only the starts
    // of windows 0 and 3 are looked at, so no plain RAM may lie between windows 0, 1 and 2.
    if (Memory::window(lin, plane))
        end = (lin | (kWindowBytes - 1)) + 1;
    else
        end = lin < Memory::kWindowStart[0]   ? Memory::kWindowStart[0]
              : lin < Memory::kWindowStart[3] ? Memory::kWindowStart[3]
                                              : Memory::kSize;
    // The minimum is taken as size_t, before narrowing, so a large n is not cut short.
    return uint32_t(std::min<size_t>(n, end - lin));
}

uint32_t address(uint32_t lin, uint32_t r, uint32_t pitch, uint32_t i) {
    // Summed in 64 bits, then wrapped: lin FFFF0h, row 1, pitch 20h, byte 0 gives 100010h, which
    // becomes 00010h.
    return uint32_t((uint64_t(lin) + uint64_t(r) * pitch + i) & (Memory::kSize - 1));
}

// write_planes of a block that does not fit in a window: one block access
// per plane. Kept out of line, so the common case costs only its test.
[[gnu::noinline]] void write_planes_apart(Memory& memory, uint32_t offset, const uint8_t* src, uint32_t plane_stride,
                                          uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    // Each plane goes through write_rows, which tests the block again and returns at once when it
    // is empty. Bytes past a window's end land at the addresses that follow it.
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        memory.write_rows(Memory::kWindowStart[p] + offset, src + size_t(p) * plane_stride, row_bytes, rows, pitch);
}

// Walks n bytes from `lin` on in runs that are all plain RAM or all one
// plane window, the address wrapping at 1 MiB: in_window(plane, span, done)
// or in_ram(lin, run, done), `done` counting the bytes before the run.
template <typename InWindow, typename InRam>
void for_each_run(uint32_t lin, size_t n, InWindow in_window, InRam in_ram) {
    for (size_t done = 0; done < n;) {
        // A run ends at 1 MiB at the latest, so the mask only has to act between runs: 5 bytes
        // from FFFFEh become 2 bytes there, and the rest goes on from 0. It also keeps lin below
        // the edge run_from finds, so each run moves at least one byte and the loop ends.
        lin &= Memory::kSize - 1;
        const uint32_t run = run_from(lin, n - done);
        int plane;
        if (Memory::window(lin, plane))
            in_window(plane, PlaneSpan{lin & (kWindowBytes - 1), run, 1, 0}, done);
        else
            in_ram(lin, run, done);
        lin += run;
        done += run;
    }
}

}  // namespace

bool Memory::plain_ram(uint32_t lin, size_t n) {
    int plane;
    // lin is checked against kSize first because run_from needs an address inside the space. A
    // block that would wrap gets a shorter run than n and so does not count as plain.
    return lin < kSize && !window(lin, plane) && run_from(lin, n) == n;
}

void Memory::write_block(uint32_t lin, const uint8_t* src, size_t n) {
    for_each_run(
        lin, n, [&](int plane, PlaneSpan span, size_t done) { vram_.write_rows(plane, span, src + done); },
        [&](uint32_t at, uint32_t run, size_t done) { std::memcpy(ram_.get() + at, src + done, run); });
}

void Memory::read_block(uint32_t lin, uint8_t* dst, size_t n) const {
    for_each_run(
        lin, n, [&](int plane, PlaneSpan span, size_t done) { vram_.read_rows(plane, span, dst + done); },
        [&](uint32_t at, uint32_t run, size_t done) { std::memcpy(dst + done, ram_.get() + at, run); });
}

void Memory::fill_block(uint32_t lin, uint8_t value, size_t n) {
    for_each_run(
        lin, n, [&](int plane, PlaneSpan span, size_t) { vram_.fill_rows(plane, span, value); },
        [&](uint32_t at, uint32_t run, size_t) { std::memset(ram_.get() + at, value, run); });
}

void Memory::copy_block(uint32_t dst, uint32_t src, size_t n) {
    // Plain RAM on both sides, the destination not ahead inside the source:
    // one move gives what the string move gives.
    const bool forward_overlap = dst > src && dst - src < n;
    // A destination ahead inside the source must go byte by byte, because the string move then
    // repeats data: bytes A B C D copied one place up leave A A A A there, where memmove would
    // leave A B C D.
    if (plain_ram(src, n) && plain_ram(dst, n) && !forward_overlap) {
        std::memmove(ram_.get() + dst, ram_.get() + src, n);
        return;
    }
    // The order is ascending and each byte is written before the next is read, so later reads see
    // earlier writes. Both addresses wrap on their own.
    for (size_t i = 0; i < n; ++i) write8(uint32_t((dst + i) & (kSize - 1)), read8(uint32_t((src + i) & (kSize - 1))));
}

void Memory::write_rows(uint32_t lin, const uint8_t* src, uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.write_rows(plane, span, src);
        return;
    }
    // The source rows are packed, row_bytes apart, while the destination rows are pitch apart.
    // Each row start is wrapped separately.
    for (uint32_t r = 0; r < rows; ++r, src += row_bytes) write_block(address(lin, r, pitch, 0), src, row_bytes);
}

void Memory::write_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                          uint32_t pitch) {
    // An empty block fails this test too and ends in write_planes_apart, where nothing is written.
    // The zero tests come first to keep rows - 1 from wrapping.
    if (rows != 0 && row_bytes != 0 && uint64_t(offset) + uint64_t(rows - 1) * pitch + row_bytes <= kWindowBytes) {
        vram_.write_planes(PlaneSpan{offset, row_bytes, rows, pitch}, src, plane_stride);
        return;
    }
    write_planes_apart(*this, offset, src, plane_stride, row_bytes, rows, pitch);
}

void Memory::write_squares(uint32_t offset, const uint8_t* const* squares, uint32_t count, uint32_t plane_stride,
                           uint32_t rows, uint32_t pitch) {
    constexpr uint32_t kSquareBytes = GraphicsVram::kSquareBytes;
    if (count == 0 || rows == 0) return;
    if (uint64_t(offset) + uint64_t(rows - 1) * pitch + count * kSquareBytes <= kWindowBytes) {
        vram_.write_squares(PlaneSpan{offset, count * kSquareBytes, rows, pitch}, squares, plane_stride);
        return;
    }
    // Split by square, those that do fit still take the short path in write_planes.
    for (uint32_t j = 0; j < count; ++j)
        write_planes(offset + j * kSquareBytes, squares[j], plane_stride, kSquareBytes, rows, pitch);
}

void Memory::write_square_blocks(const uint32_t* offsets, uint32_t blocks, const uint8_t* const* squares,
                                 uint32_t count, uint32_t plane_stride, uint32_t rows, uint32_t pitch) {
    if (count == 0 || rows == 0) return;
    // The distance from a block's offset to the end of its last row, the same for every block: 16
    // rows at pitch 80 with two 2-byte squares reach 15 * 80 + 4 = 1204 bytes.
    const uint64_t reach = uint64_t(rows - 1) * pitch + count * GraphicsVram::kSquareBytes;
    // All offsets are tested before anything is drawn, so no block is drawn twice when a later one
    // turns out not to fit.
    for (uint32_t k = 0; k < blocks; ++k)
        if (offsets[k] + reach > kWindowBytes) {
            // `squares` holds `count` pointers for each block, so block b's begin at b * count.
            for (uint32_t b = 0; b < blocks; ++b)
                write_squares(offsets[b], squares + size_t(b) * count, count, plane_stride, rows, pitch);
            return;
        }
    vram_.write_square_blocks(PlaneSpan{0, count * GraphicsVram::kSquareBytes, rows, pitch}, offsets, blocks, squares,
                              plane_stride);
}

void Memory::mask_planes(uint32_t offset, const uint8_t* src, uint32_t plane_stride, uint32_t row_bytes, uint32_t rows,
                         uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    if (uint64_t(offset) + uint64_t(rows - 1) * pitch + row_bytes <= kWindowBytes) {
        vram_.mask_planes(PlaneSpan{offset, row_bytes, rows, pitch}, src, plane_stride);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t i = 0; i < row_bytes; ++i) {
            // The first plane of `src` is the mask shared by all planes; plane p's data follows at
            // (p + 1) * plane_stride.
            const uint8_t mask = src[r * row_bytes + i];
            for (int p = 0; p < GraphicsVram::kPlanes; ++p) {
                const uint32_t lin = address(kWindowStart[p] + offset, r, pitch, i);
                // Mask bits that are set clear the old bits, then the data is ORed in: old F0h,
                // mask 3Ch and data 18h give C0h | 18h = D8h. Data bits outside the mask are set
                // as well.
                write8(lin, uint8_t((read8(lin) & ~mask) | src[(p + 1) * plane_stride + r * row_bytes + i]));
            }
        }
}

void Memory::mask_planes_words(uint32_t offset, const uint64_t* words, uint32_t word_stride, uint32_t row_bytes,
                               uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    if (uint64_t(offset) + uint64_t(rows - 1) * pitch + row_bytes <= kWindowBytes) {
        vram_.mask_planes_words(PlaneSpan{offset, row_bytes, rows, pitch}, words, word_stride);
        return;
    }
    // Each row is turned into a one-row source for mask_planes with its planes kWordBytes apart,
    // so a row wider than that would read into the next plane's bytes.
    for (uint32_t r = 0; r < rows; ++r)
        mask_planes(offset + r * pitch, GraphicsVram::masked_row(words, word_stride, r).data(),
                    GraphicsVram::kWordBytes, row_bytes, 1, pitch);
}

void Memory::fill_rows(uint32_t lin, uint8_t value, uint32_t row_bytes, uint32_t rows, uint32_t pitch) {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.fill_rows(plane, span, value);
        return;
    }
    for (uint32_t r = 0; r < rows; ++r) fill_block(address(lin, r, pitch, 0), value, row_bytes);
}

void Memory::read_rows(uint32_t lin, uint8_t* dst, uint32_t row_bytes, uint32_t rows, uint32_t pitch) const {
    if (rows == 0 || row_bytes == 0) return;
    int plane;
    PlaneSpan span;
    if (one_window(lin, row_bytes, rows, pitch, plane, span)) {
        vram_.read_rows(plane, span, dst);
        return;
    }
    // The mirror of write_rows: rows pitch apart in memory are packed one after another in `dst`.
    for (uint32_t r = 0; r < rows; ++r, dst += row_bytes) read_block(address(lin, r, pitch, 0), dst, row_bytes);
}

}  // namespace pc98
