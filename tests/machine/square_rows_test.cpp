// Squares side by side along their lines with the wide and the narrow path
// against the rows defined byte by byte: square j's plane p, row r, at
// d[p] + r * line + 2 * j; every byte around them left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "machine/square_rows.h"

namespace {

using pc98::GraphicsVram;

constexpr uint32_t kRows = GraphicsVram::kSquareRows, kBytes = GraphicsVram::kSquareBytes;
constexpr uint32_t kLine = GraphicsVram::kLineBytes, kPlanes = GraphicsVram::kPlanes;
constexpr uint32_t kPlaneBytes = (kRows + 2) * kLine;  // a line above and below the squares
// The 3 spare bytes make a copy that takes the planes as packed read the wrong bytes from plane 1
// on.
constexpr uint32_t kStride = kRows * kBytes + 3;       // planes apart by more than their rows

using CopyFn = void (*)(const pc98::SquareRowPlanes&, const uint8_t* const*, uint32_t, uint32_t);

// Takes planes by value, so each path starts from the same bytes and neither sees the other's
// result. Returning the whole buffer lets the caller compare the bytes around the squares too.
std::vector<uint8_t> copied(CopyFn copy, std::vector<uint8_t> planes, const std::vector<const uint8_t*>& squares,
                            uint32_t column) {
    // Row 0 starts one line into each plane, so a write up to a line too early still lands in the
    // buffer and shows as a mismatch.
    uint8_t* const d[kPlanes] = {&planes[0 * kPlaneBytes + kLine + column], &planes[1 * kPlaneBytes + kLine + column],
                                 &planes[2 * kPlaneBytes + kLine + column], &planes[3 * kPlaneBytes + kLine + column]};
    copy(d, squares.data(), uint32_t(squares.size()), kStride);
    return planes;
}

TEST(SquareRows, WideAndNarrowAreTheRowsByteByByte) {
    std::mt19937 rng(29);
    std::vector<uint8_t> pool(6 * kPlanes * kStride);
    for (uint8_t& v : pool) v = uint8_t(rng());
    // Odd and even counts, each at the first column, one byte in, and the last column where the
    // squares still end within the line.
    for (uint32_t count = 1; count <= 7; ++count)
        for (uint32_t column : {0u, 1u, kLine - kBytes * count}) {
            SCOPED_TRACE(testing::Message() << count << " squares at column " << column);
            std::vector<const uint8_t*> squares;
            // The modulo binds first: one of the 6 squares is picked, then scaled to its start.
            // The same square may come up more than once in a row.
            for (uint32_t j = 0; j < count; ++j) squares.push_back(&pool[rng() % 6 * kPlanes * kStride]);
            std::vector<uint8_t> planes(kPlanes * kPlaneBytes);
            // Random bytes rather than zeros, so a stray write of zero shows as well.
            for (uint8_t& v : planes) v = uint8_t(rng());
            std::vector<uint8_t> want = planes;
            // With 2-byte rows, square 2's plane 1, row 0, byte 1 comes from offset kStride + 1
            // and goes to kPlaneBytes + kLine + column + 5.
            for (uint32_t j = 0; j < count; ++j)
                for (uint32_t p = 0; p < kPlanes; ++p)
                    for (uint32_t r = 0; r < kRows; ++r)
                        for (uint32_t i = 0; i < kBytes; ++i)
                            want[p * kPlaneBytes + (r + 1) * kLine + column + j * kBytes + i] =
                                squares[j][p * kStride + r * kBytes + i];
            EXPECT_EQ(copied(pc98::copy_square_rows, planes, squares, column), want);
            EXPECT_EQ(copied(pc98::copy_square_rows_narrow, planes, squares, column), want);
        }
}

}  // namespace

namespace {

using BandFn = void (*)(const pc98::SquareRowPlanes&, const uint8_t*, uint32_t);

TEST(SquareRows, LineBandsWideAndNarrowAreThePlanesByteByByte) {
    std::mt19937 rng(30);
    // The band starts at kLine + 1, which leaves exactly kLine bytes after it in each plane.
    constexpr uint32_t band = kRows * kLine, plane_bytes = band + 2 * kLine + 1;
    // First with the source planes packed, then with 7 bytes between them that must be skipped.
    for (uint32_t stride : {band, band + 7}) {
        SCOPED_TRACE(testing::Message() << "planes " << stride << " bytes apart in the source");
        std::vector<uint8_t> src(kPlanes * stride);
        for (uint8_t& v : src) v = uint8_t(rng());
        std::vector<uint8_t> planes(kPlanes * plane_bytes);
        for (uint8_t& v : planes) v = uint8_t(rng());
        std::vector<uint8_t> want = planes;
        // Full lines follow each other without gaps, so one run per plane describes the result.
        for (uint32_t p = 0; p < kPlanes; ++p)
            for (uint32_t i = 0; i < band; ++i) want[p * plane_bytes + kLine + 1 + i] = src[p * stride + i];
        for (BandFn copy : {BandFn(pc98::copy_line_band), BandFn(pc98::copy_line_band_narrow)}) {
            // A fresh copy for each path, or the second could pass on what the first wrote.
            std::vector<uint8_t> got = planes;
            uint8_t* const d[kPlanes] = {&got[0 * plane_bytes + kLine + 1], &got[1 * plane_bytes + kLine + 1],
                                         &got[2 * plane_bytes + kLine + 1], &got[3 * plane_bytes + kLine + 1]};
            copy(d, src.data(), stride);
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
