// The band of squares put together with wide and narrow vectors against
// the band defined byte by byte: plane k's row r holds word r of plane k
// of every square in turn.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "graphics/square_band.h"

namespace {

constexpr int SQUARE_BYTES = 2, SQUARE_ROWS = 16, PLANES = 4;
constexpr int SQUARE_PLANES_BYTES = PLANES * SQUARE_ROWS * SQUARE_BYTES;

std::vector<uint8_t> band_by_bytes(const std::vector<const uint8_t*>& squares) {
    const int count = int(squares.size()), pitch = SQUARE_BYTES * count;
    std::vector<uint8_t> band(size_t(PLANES * SQUARE_ROWS * pitch));
    for (int j = 0; j < count; ++j)
        for (int k = 0; k < PLANES; ++k)
            for (int r = 0; r < SQUARE_ROWS; ++r)
                for (int i = 0; i < SQUARE_BYTES; ++i)
                    band[size_t((k * SQUARE_ROWS + r) * pitch + j * SQUARE_BYTES + i)] =
                        squares[size_t(j)][(k * SQUARE_ROWS + r) * SQUARE_BYTES + i];
    return band;
}

TEST(SquareBand, WideAndNarrowBandsAreTheBandByteByByte) {
    std::mt19937 rng(22);
    // A pool of squares, some used more than once, in a random order; one
    // group, and the 40 squares of a whole line.
    std::vector<uint8_t> pool(size_t(12 * SQUARE_PLANES_BYTES));
    for (uint8_t& v : pool) v = uint8_t(rng());
    for (int count : {BAND_GROUP, 40}) {
        SCOPED_TRACE(testing::Message() << count << " squares");
        std::vector<const uint8_t*> squares;
        for (int j = 0; j < count; ++j) squares.push_back(pool.data() + rng() % 12 * SQUARE_PLANES_BYTES);
        const std::vector<uint8_t> want = band_by_bytes(squares);
        std::vector<uint8_t> wide(want.size()), narrow(want.size());
        gather_squares(wide.data(), squares.data(), count);
        gather_squares_narrow(narrow.data(), squares.data(), count);
        EXPECT_EQ(wide, want);
        EXPECT_EQ(narrow, want);
    }
}

}  // namespace
