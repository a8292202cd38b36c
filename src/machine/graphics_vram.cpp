#include "graphics_vram.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "masked_rows.h"
#include "square_rows.h"

namespace pc98 {

namespace {

// Rows of n bytes from back-to-back source rows to rows `pitch` apart. Rows
// of a few bytes (pattern rows are often 2 to 5) are copied with moves of a
// known size, where a call to memcpy would cost more than the copy.
template <uint32_t N>
void copy_fixed(uint8_t* d, const uint8_t* s, uint32_t rows, uint32_t pitch) {
    for (uint32_t r = 0; r < rows; ++r, d += pitch, s += N) std::memcpy(d, s, N);
}

void copy_rows(uint8_t* d, const uint8_t* s, uint32_t n, uint32_t rows, uint32_t pitch) {
    if (pitch == n) {
        // Rows back to back on both sides.
        std::memcpy(d, s, size_t(n) * rows);
        return;
    }
    switch (n) {
    case 1: copy_fixed<1>(d, s, rows, pitch); return;
    case 2: copy_fixed<2>(d, s, rows, pitch); return;
    case 3: copy_fixed<3>(d, s, rows, pitch); return;
    case 4: copy_fixed<4>(d, s, rows, pitch); return;
    case 5: copy_fixed<5>(d, s, rows, pitch); return;
    case 6: copy_fixed<6>(d, s, rows, pitch); return;
    case 8: copy_fixed<8>(d, s, rows, pitch); return;
    default:
        for (uint32_t r = 0; r < rows; ++r, d += pitch, s += n) std::memcpy(d, s, n);
        return;
    }
}

// The same rows into the four planes, plane p's rows to d[p] and from
// s + p * stride: row by row, all four planes of a row at once.
template <uint32_t N>
void copy_planes_fixed(uint8_t* const (&d)[4], const uint8_t* s, uint32_t stride, uint32_t rows, uint32_t pitch) {
    uint8_t* d0 = d[0];
    uint8_t* d1 = d[1];
    uint8_t* d2 = d[2];
    uint8_t* d3 = d[3];
    const uint8_t* s1 = s + stride;
    const uint8_t* s2 = s1 + stride;
    const uint8_t* s3 = s2 + stride;
    for (uint32_t r = 0; r < rows; ++r) {
        std::memcpy(d0, s, N);
        std::memcpy(d1, s1, N);
        std::memcpy(d2, s2, N);
        std::memcpy(d3, s3, N);
        d0 += pitch, d1 += pitch, d2 += pitch, d3 += pitch;
        s += N, s1 += N, s2 += N, s3 += N;
    }
}

// A 16-dot square (16 rows of 2 bytes, one display line apart) into the
// four planes, every move at a known distance from the block's start.
constexpr uint32_t kSquareRows = GraphicsVram::kSquareRows, kSquareBytes = GraphicsVram::kSquareBytes;

void copy_planes_square(uint8_t* const (&d)[4], const uint8_t* s, uint32_t stride) {
    for (uint32_t p = 0; p < 4; ++p, s += stride) {
        uint8_t* const dp = d[p];
#pragma GCC unroll 16
        for (uint32_t r = 0; r < kSquareRows; ++r)
            std::memcpy(dp + r * GraphicsVram::kLineBytes, s + r * kSquareBytes, kSquareBytes);
    }
}

void copy_planes(uint8_t* const (&d)[4], const uint8_t* s, uint32_t stride, uint32_t n, uint32_t rows, uint32_t pitch) {
    switch (n) {
    case 1: copy_planes_fixed<1>(d, s, stride, rows, pitch); return;
    case 2: copy_planes_fixed<2>(d, s, stride, rows, pitch); return;
    case 4: copy_planes_fixed<4>(d, s, stride, rows, pitch); return;
    default:
        for (uint32_t p = 0; p < 4; ++p) copy_rows(d[p], s + p * stride, n, rows, pitch);
        return;
    }
}

// Read-modify-write of rows `pitch` apart from back-to-back source rows of
// n bytes: where a source bit is 1 the plane takes the tile's bit.
// N (up to 8) bytes as one 64-bit word, byte i at bits 8i, and back: moves
// of 4, 2 and 1 bytes put together in registers, since a word assembled in
// memory from narrower stores would stall the wide load that reads it.
template <uint32_t N>
uint64_t load_bytes(const uint8_t* p) {
    static_assert(N <= sizeof(uint64_t));
    if constexpr (N == 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return w;
    }
    uint64_t v = 0;
    uint32_t at = 0;
    if constexpr ((N & 4) != 0) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        v = w;
        at = 4;
    }
    if constexpr ((N & 2) != 0) {
        uint16_t w;
        std::memcpy(&w, p + at, 2);
        v |= uint64_t(w) << (8 * at);
        at += 2;
    }
    if constexpr ((N & 1) != 0) v |= uint64_t(p[at]) << (8 * at);
    return v;
}

template <uint32_t N>
void store_bytes(uint8_t* p, uint64_t v) {
    static_assert(N <= sizeof(uint64_t));
    if constexpr (N == 8) {
        std::memcpy(p, &v, 8);
        return;
    }
    uint32_t at = 0;
    if constexpr ((N & 4) != 0) {
        const uint32_t w = uint32_t(v);
        std::memcpy(p, &w, 4);
        at = 4;
    }
    if constexpr ((N & 2) != 0) {
        const uint16_t w = uint16_t(v >> (8 * at));
        std::memcpy(p + at, &w, 2);
        at += 2;
    }
    if constexpr ((N & 1) != 0) p[at] = uint8_t(v >> (8 * at));
}

// Words of eight bytes are the rows' bytes in memory order.
static_assert(std::endian::native == std::endian::little, "a row's byte i is bits 8i of its word");

// A byte in every byte of a word: times this.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

// Rows of up to eight bytes are worked on as one 64-bit word each (every
// byte on its own, so the order of the bytes in the word does not matter).
template <uint32_t N>
void rmw_fixed(uint8_t* d, const uint8_t* s, uint8_t tile, uint32_t rows, uint32_t pitch) {
    const uint64_t tiles = tile * kEveryByte;
    for (uint32_t r = 0; r < rows; ++r, d += pitch, s += N) {
        const uint64_t src = load_bytes<N>(s);
        store_bytes<N>(d, (load_bytes<N>(d) & ~src) | (tiles & src));
    }
}

void rmw_rows(uint8_t* d, const uint8_t* s, uint8_t tile, uint32_t n, uint32_t rows, uint32_t pitch) {
    switch (n) {
    case 1: rmw_fixed<1>(d, s, tile, rows, pitch); return;
    case 2: rmw_fixed<2>(d, s, tile, rows, pitch); return;
    case 3: rmw_fixed<3>(d, s, tile, rows, pitch); return;
    case 4: rmw_fixed<4>(d, s, tile, rows, pitch); return;
    case 5: rmw_fixed<5>(d, s, tile, rows, pitch); return;
    case 6: rmw_fixed<6>(d, s, tile, rows, pitch); return;
    case 7: rmw_fixed<7>(d, s, tile, rows, pitch); return;
    case 8: rmw_fixed<8>(d, s, tile, rows, pitch); return;
    default:
        for (uint32_t r = 0; r < rows; ++r, d += pitch, s += n)
            for (uint32_t i = 0; i < n; ++i) d[i] = uint8_t((d[i] & ~s[i]) | (tile & s[i]));
        return;
    }
}

// A filled block under read-modify-write: each byte keeps its `keep` bits
// and takes its `set` bits, eight bytes a word, the row's tail byte by byte.
void rmw_fill_rows(uint8_t* d, uint8_t keep, uint8_t set, uint32_t n, uint32_t rows, uint32_t pitch) {
    const uint64_t keeps = keep * kEveryByte, sets = set * kEveryByte;
    for (uint32_t r = 0; r < rows; ++r, d += pitch) {
        uint32_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, d + i, 8);
            w = (w & keeps) | sets;
            std::memcpy(d + i, &w, 8);
        }
        for (; i < n; ++i) d[i] = uint8_t((d[i] & keep) | set);
    }
}

// Masked rows of N bytes (N <= 8) into the four planes, each row as one
// word: the mask's rows at m, plane p's at m + (p + 1) * stride. Plane by
// plane: the planes lie a multiple of 4 KB apart, so a row's load in one
// plane straight after its store in another would wait on that store.
// With `wide`, every row of the plane but each block's last is read and
// written as eight bytes: the source's N bytes, zero-extended, leave the
// bytes past the row as they were. The source is read only within its rows.
template <uint32_t N>
void mask_planes_fixed(uint8_t* const (&d)[4], const uint8_t* m, uint32_t stride, uint32_t rows, uint32_t pitch,
                       bool wide) {
    for (uint32_t p = 0; p < 4; ++p) {
        uint8_t* row = d[p];
        const uint8_t* mask = m;
        const uint8_t* bits = m + (p + 1) * stride;
        uint32_t r = 0;
        if (wide)
            for (; r + 1 < rows; ++r, row += pitch, mask += N, bits += N)
                store_bytes<8>(row, (load_bytes<8>(row) & ~load_bytes<N>(mask)) | load_bytes<N>(bits));
        for (; r < rows; ++r, row += pitch, mask += N, bits += N)
            store_bytes<N>(row, (load_bytes<N>(row) & ~load_bytes<N>(mask)) | load_bytes<N>(bits));
    }
}

}  // namespace

void GraphicsVram::touch_lines(PlaneSpan span) {
    if (span.row_bytes == 0) return;
    uint32_t* v = versions_[draw_page_].data();
    const uint32_t column = span.offset % kLineBytes;
    if (span.pitch % kLineBytes == 0) {
        // Every row starts in the same column and covers as many lines.
        const uint32_t more = (column + span.row_bytes - 1) / kLineBytes;
        const uint32_t step = span.pitch / kLineBytes;
        uint32_t* line = v + span.offset / kLineBytes;
        if (more == 0) {
            if (step == 1) {
                // Rows one line apart: consecutive counters.
                for (uint32_t r = 0; r < span.rows; ++r) ++line[r];
                return;
            }
            for (uint32_t r = 0; r < span.rows; ++r, line += step) ++*line;
            return;
        }
        for (uint32_t r = 0; r < span.rows; ++r, line += step)
            for (uint32_t k = 0; k <= more; ++k) ++line[k];
        return;
    }
    uint32_t start = span.offset;
    for (uint32_t r = 0; r < span.rows; ++r, start += span.pitch) {
        const uint32_t last = (start + span.row_bytes - 1) / kLineBytes;
        for (uint32_t line = start / kLineBytes; line <= last; ++line) ++v[line];
    }
}

// Tile write: the data is not used, every included plane takes its tile.
void GraphicsVram::tile_rows(PlaneSpan span) {
    auto& page = planes_[draw_page_];
    const uint8_t inc = charger_.included_planes();
    for (int p = 0; p < kPlanes; ++p) {
        if (!(inc & (1 << p))) continue;
        uint8_t* d = page[p].data() + span.offset;
        for (uint32_t r = 0; r < span.rows; ++r, d += span.pitch) std::memset(d, charger_.tile(p), span.row_bytes);
    }
}

void GraphicsVram::write_rows(int plane, PlaneSpan span, const uint8_t* src) {
    touch_lines(span);
    auto& page = planes_[draw_page_];
    const uint32_t n = span.row_bytes;
    switch (charger_.op()) {
    case GraphicsCharger::Op::Off: {
        copy_rows(page[plane].data() + span.offset, src, n, span.rows, span.pitch);
        return;
    }
    case GraphicsCharger::Op::TileWrite: tile_rows(span); return;
    case GraphicsCharger::Op::ReadModifyWrite: {
        // The planes are independent, so one plane at a time gives the same
        // bytes as one write at a time.
        const uint8_t inc = charger_.included_planes();
        for (int p = 0; p < kPlanes; ++p)
            if (inc & (1 << p)) rmw_rows(page[p].data() + span.offset, src, charger_.tile(p), n, span.rows, span.pitch);
        return;
    }
    }
}

void GraphicsVram::write_planes(PlaneSpan span, const uint8_t* src, uint32_t plane_stride) {
    if (charger_.op() != GraphicsCharger::Op::Off) {
        for (int p = 0; p < kPlanes; ++p) write_rows(p, span, src + size_t(p) * plane_stride);
        return;
    }
    // The offset once in a register: read from the span each time, it
    // makes the compiler store the span and read it back as one wide word
    // straight after two narrower stores, which stalls.
    const uint32_t offset = span.offset;
    auto& page = planes_[draw_page_];
    uint8_t* const d[kPlanes] = {page[0].data() + offset, page[1].data() + offset, page[2].data() + offset,
                                 page[3].data() + offset};
    if (span.row_bytes == kSquareBytes && span.rows == kSquareRows && span.pitch == kLineBytes &&
        offset % kLineBytes <= kLineBytes - kSquareBytes) {
        // A 16-dot square inside its 16 lines.
        uint32_t* line = versions_[draw_page_].data() + offset / kLineBytes;
        for (uint32_t r = 0; r < kSquareRows; ++r) ++line[r];
        copy_planes_square(d, src, plane_stride);
        return;
    }
    if (span.row_bytes == kLineBytes && span.rows == kSquareRows && span.pitch == kLineBytes &&
        offset % kLineBytes == 0) {
        // A band of 16 whole lines.
        uint32_t* line = versions_[draw_page_].data() + offset / kLineBytes;
        for (uint32_t r = 0; r < kSquareRows; ++r) ++line[r];
        copy_line_band(d, src, plane_stride);
        return;
    }
    // The four blocks cover the same lines, so one bump of each does.
    touch_lines(span);
    copy_planes(d, src, plane_stride, span.row_bytes, span.rows, span.pitch);
}

bool GraphicsVram::squares_along_lines(PlaneSpan span, const uint8_t* const* squares, uint32_t plane_stride) {
    const uint32_t offset = span.offset;
    if (span.rows != kSquareRows || span.pitch != kLineBytes || offset % kLineBytes + span.row_bytes > kLineBytes)
        return false;
    // 16-dot squares along their 16 lines: the lines bumped once.
    uint32_t* line = versions_[draw_page_].data() + offset / kLineBytes;
    for (uint32_t r = 0; r < kSquareRows; ++r) ++line[r];
    auto& page = planes_[draw_page_];
    uint8_t* const d[kPlanes] = {page[0].data() + offset, page[1].data() + offset, page[2].data() + offset,
                                 page[3].data() + offset};
    copy_square_rows(d, squares, span.row_bytes / kSquareBytes, plane_stride);
    return true;
}

void GraphicsVram::write_square_blocks(PlaneSpan span, const uint32_t* offsets, uint32_t blocks,
                                       const uint8_t* const* squares, uint32_t plane_stride) {
    const uint32_t count = span.row_bytes / kSquareBytes;
    const bool plain = charger_.op() == GraphicsCharger::Op::Off;
    for (uint32_t k = 0; k < blocks; ++k, squares += count) {
        span.offset = offsets[k];
        if (!plain || !squares_along_lines(span, squares, plane_stride)) write_squares(span, squares, plane_stride);
    }
}

void GraphicsVram::write_squares(PlaneSpan span, const uint8_t* const* squares, uint32_t plane_stride) {
    const uint32_t count = span.row_bytes / kSquareBytes;
    const uint32_t offset = span.offset;
    if (charger_.op() == GraphicsCharger::Op::Off && squares_along_lines(span, squares, plane_stride)) return;
    for (uint32_t j = 0; j < count; ++j)
        write_planes(PlaneSpan{offset + j * kSquareBytes, kSquareBytes, span.rows, span.pitch}, squares[j],
                     plane_stride);
}

void GraphicsVram::mask_planes(PlaneSpan span, const uint8_t* src, uint32_t plane_stride) {
    const uint32_t n = span.row_bytes;
    if (charger_.op() != GraphicsCharger::Op::Off) {
        // Reads compare and writes go through the charger: byte by byte.
        for (uint32_t r = 0; r < span.rows; ++r)
            for (uint32_t i = 0; i < n; ++i) {
                const uint32_t at = span.offset + r * span.pitch + i;
                const uint8_t mask = src[r * n + i];
                for (int p = 0; p < kPlanes; ++p)
                    write(p, at, uint8_t((read(p, at) & ~mask) | src[(p + 1) * plane_stride + r * n + i]));
            }
        return;
    }
    touch_lines(span);
    auto& page = planes_[draw_page_];
    uint8_t* const d[kPlanes] = {page[0].data() + span.offset, page[1].data() + span.offset,
                                 page[2].data() + span.offset, page[3].data() + span.offset};
    // Eight bytes from the start of every row but the last stay inside the plane.
    const bool wide = span.rows < 2 || span.offset + (span.rows - 2) * span.pitch + 8 <= kPlaneBytes;
    switch (n) {
    case 1: mask_planes_fixed<1>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 2: mask_planes_fixed<2>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 3: mask_planes_fixed<3>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 4: mask_planes_fixed<4>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 5: mask_planes_fixed<5>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 6: mask_planes_fixed<6>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 7: mask_planes_fixed<7>(d, src, plane_stride, span.rows, span.pitch, wide); return;
    case 8: mask_planes_fixed<8>(d, src, plane_stride, span.rows, span.pitch, false); return;
    default: break;
    }
    for (int p = 0; p < kPlanes; ++p) {
        const uint8_t* mask = src;
        const uint8_t* bits = src + (p + 1) * plane_stride;
        uint8_t* row = d[p];
        for (uint32_t r = 0; r < span.rows; ++r, row += span.pitch, mask += n, bits += n)
            for (uint32_t i = 0; i < n; ++i) row[i] = uint8_t((row[i] & ~mask[i]) | bits[i]);
    }
}

void GraphicsVram::mask_planes_words(PlaneSpan span, const uint64_t* words, uint32_t word_stride) {
    const uint64_t* keep = words;
    const uint32_t rows = span.rows, pitch = span.pitch, offset = span.offset;
    if (charger_.op() != GraphicsCharger::Op::Off) {
        // Through the charger: row by row as bytes.
        for (uint32_t r = 0; r < rows; ++r)
            mask_planes(PlaneSpan{offset + r * pitch, span.row_bytes, 1, pitch},
                        masked_row(words, word_stride, r).data(), kWordBytes);
        return;
    }
    touch_lines(span);
    // The rows whose whole word lies inside the plane are read and written
    // as one: the bytes past the row keep their bits and take none.
    uint32_t wide = 0;
    if (offset + kWordBytes <= kPlaneBytes)
        wide = pitch == 0 ? rows : std::min(rows, (kPlaneBytes - kWordBytes - offset) / pitch + 1);
    auto& page = planes_[draw_page_];
    uint8_t* const d[kPlanes] = {page[0].data() + offset, page[1].data() + offset, page[2].data() + offset,
                                 page[3].data() + offset};
    mask_word_rows(d, words, word_stride, wide, pitch);
    for (uint32_t p = 0; p < kPlanes; ++p) {
        uint8_t* row = d[p] + wide * pitch;
        const uint64_t* bits = words + (p + 1) * word_stride;
        for (uint32_t r = wide; r < rows; ++r, row += pitch)
            for (uint32_t i = 0; i < span.row_bytes; ++i)
                row[i] = uint8_t((row[i] & uint8_t(keep[r] >> (8 * i))) | uint8_t(bits[r] >> (8 * i)));
    }
}

void GraphicsVram::fill_rows(int plane, PlaneSpan span, uint8_t value) {
    touch_lines(span);
    auto& page = planes_[draw_page_];
    const uint32_t n = span.row_bytes;
    const uint8_t inc = charger_.included_planes();
    switch (charger_.op()) {
    case GraphicsCharger::Op::Off: {
        uint8_t* d = page[plane].data() + span.offset;
        for (uint32_t r = 0; r < span.rows; ++r, d += span.pitch) std::memset(d, value, n);
        return;
    }
    case GraphicsCharger::Op::TileWrite: tile_rows(span); return;
    case GraphicsCharger::Op::ReadModifyWrite:
        for (int p = 0; p < kPlanes; ++p) {
            if (!(inc & (1 << p))) continue;
            rmw_fill_rows(page[p].data() + span.offset, uint8_t(~value), uint8_t(charger_.tile(p) & value), n,
                          span.rows, span.pitch);
        }
        return;
    }
}

void GraphicsVram::read_rows(int plane, PlaneSpan span, uint8_t* dst) const {
    const auto& page = planes_[draw_page_];
    const uint32_t n = span.row_bytes;
    if (charger_.op() != GraphicsCharger::Op::TileWrite) {
        const uint8_t* s = page[plane].data() + span.offset;
        for (uint32_t r = 0; r < span.rows; ++r, s += span.pitch, dst += n) std::memcpy(dst, s, n);
        return;
    }
    // Compare read: 1 where every included plane equals its tile bit.
    const uint8_t inc = charger_.included_planes();
    uint8_t* out = dst;
    for (uint32_t r = 0; r < span.rows; ++r, out += n) std::memset(out, 0xFF, n);
    for (int p = 0; p < kPlanes; ++p) {
        if (!(inc & (1 << p))) continue;
        const uint8_t tile = charger_.tile(p);
        const uint8_t* s = page[p].data() + span.offset;
        out = dst;
        for (uint32_t r = 0; r < span.rows; ++r, s += span.pitch, out += n)
            for (uint32_t i = 0; i < n; ++i) out[i] &= uint8_t(~(s[i] ^ tile));
    }
}

}  // namespace pc98
