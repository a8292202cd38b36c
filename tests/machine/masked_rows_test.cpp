// Masked rows given as words with the wide and the narrow path against the
// rows defined byte by byte: plane p's row r, the 8 bytes at d[p] + r *
// pitch, each byte (old & keep) | bits, one row after the other; every byte
// around them left as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "machine/masked_rows.h"

namespace {

using pc98::GraphicsVram;

constexpr uint32_t kPlanes = GraphicsVram::kPlanes, kWordBytes = GraphicsVram::kWordBytes;

using MaskFn = void (*)(const pc98::MaskedRowPlanes&, const uint64_t*, uint32_t, uint32_t, uint32_t);

struct Shape {
    uint32_t rows, pitch;
};
// Fewer rows than a vector holds, whole vectors and a rest, on lines 80
// bytes apart, rows just apart, and rows that overlap (each row reads what
// the one before wrote).
constexpr Shape kShapes[] = {{0, 80},  {1, 80}, {3, 80}, {4, 80}, {7, 80}, {32, 80},
                             {33, 80}, {9, 8},  {5, 9},  {6, 3},  {5, 0},  {10, 1}};

TEST(MaskedRows, WideAndNarrowAreTheRowsByteByByte) {
    std::mt19937_64 rng(31);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.rows << " rows " << s.pitch << " bytes apart");
        const uint32_t stride = s.rows + 3;  // the blocks of words apart by more than their rows
        std::vector<uint64_t> words((1 + kPlanes) * stride);
        for (uint64_t& w : words) w = rng();
        const uint32_t plane_bytes = 2 * kWordBytes + s.rows * s.pitch + kWordBytes;
        std::vector<uint8_t> planes(kPlanes * plane_bytes);
        for (uint8_t& v : planes) v = uint8_t(rng());
        std::vector<uint8_t> want = planes;
        for (uint32_t p = 0; p < kPlanes; ++p)
            for (uint32_t r = 0; r < s.rows; ++r)
                for (uint32_t i = 0; i < kWordBytes; ++i) {
                    uint8_t& b = want[p * plane_bytes + kWordBytes + r * s.pitch + i];
                    b = uint8_t((b & uint8_t(words[r] >> (8 * i))) | uint8_t(words[(p + 1) * stride + r] >> (8 * i)));
                }
        for (MaskFn mask : {MaskFn(pc98::mask_word_rows), MaskFn(pc98::mask_word_rows_narrow)}) {
            std::vector<uint8_t> got = planes;
            uint8_t* const d[kPlanes] = {&got[0 * plane_bytes + kWordBytes], &got[1 * plane_bytes + kWordBytes],
                                         &got[2 * plane_bytes + kWordBytes], &got[3 * plane_bytes + kWordBytes]};
            mask(d, words.data(), stride, s.rows, s.pitch);
            EXPECT_EQ(got, want);
        }
    }
}

}  // namespace
