// Rows of 4 bytes shifted into words with wide and narrow vectors against
// the dots moved one by one: dot j of the row (0 the first byte's top bit)
// is dot j + c of the word's bytes in memory order.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/row_words.h"

namespace {

constexpr int ROW_BYTES = 4, ROW_DOTS = 8 * ROW_BYTES, WORD_DOTS = 64;

uint64_t word_by_dots(const uint8_t* row, int c) {
    uint64_t w = 0;
    for (int j = 0; j < ROW_DOTS; ++j) {
        if (!(row[j / 8] >> (7 - j % 8) & 1)) continue;
        const int at = j + c;  // dot in the word's bytes; byte i in bits 8i..8i+7, dot 0 its top bit
        if (at < WORD_DOTS) w |= uint64_t(1) << (8 * (at / 8) + 7 - at % 8);
    }
    return w;
}

TEST(RowWords, WideAndNarrowAreTheDotsMovedOneByOne) {
    std::mt19937 rng(31);
    for (int rows : {0, 1, 3, 4, 7, 32, 37})
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << rows << " rows at shift " << c);
            std::vector<uint8_t> src(size_t(rows * ROW_BYTES));
            for (uint8_t& v : src) v = uint8_t(rng());
            std::vector<uint64_t> want(size_t(rows) + 1, 0x5A5A5A5A5A5A5A5Aull);
            for (int r = 0; r < rows; ++r) want[size_t(r)] = word_by_dots(&src[size_t(r * ROW_BYTES)], c);
            std::vector<uint64_t> wide(want.size(), want.back()), narrow(want.size(), want.back());
            row_words4(wide.data(), src.data(), rows, c);
            row_words4_narrow(narrow.data(), src.data(), rows, c);
            EXPECT_EQ(wide, want);
            EXPECT_EQ(narrow, want);
        }
}

}  // namespace
