// The folded CRC-32 gives zlib's value for any length, alignment and
// starting CRC.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "host/monitor/crc32_fold.h"

namespace {

TEST(Crc32Fold, MatchesZlibForEveryLengthAndStart) {
    if (!crc32_fold_available()) GTEST_SKIP() << "no carry-less multiplication on this processor";
    std::mt19937 rng(7);
    std::vector<uint8_t> data(131072 + 64);
    for (uint8_t& b : data) b = uint8_t(rng());
    const size_t lengths[] = {0,   1,   15,  16,  63,  64,  65,   79,    80,    127,
                              128, 129, 191, 511, 512, 513, 1000, 32768, 32773, 131072};
    for (size_t n : lengths)
        for (size_t offset : {size_t(0), size_t(3)})
            for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
                SCOPED_TRACE(::testing::Message() << "length " << n << " offset " << offset << " start " << start);
                const uint8_t* p = data.data() + offset;
                EXPECT_EQ(crc32_fold(start, p, n), uint32_t(crc32(start, p, uInt(n))));
                EXPECT_EQ(crc32_fast(start, p, n), uint32_t(crc32(start, p, uInt(n))));
                if (crc32_fold256_available()) {
                    EXPECT_EQ(crc32_fold256(start, p, n), uint32_t(crc32(start, p, uInt(n))));
                }
                if (crc32_fold512_available()) {
                    EXPECT_EQ(crc32_fold512(start, p, n), uint32_t(crc32(start, p, uInt(n))));
                }
            }
}

}  // namespace
