// Every CRC-32 path (folded, portable, the fastest this processor has)
// gives zlib's value for any length, alignment and starting CRC.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <vector>

#include "host/monitor/crc32_fold.h"
#include "host/monitor/crc32_portable.h"

namespace {

using Crc32Path = uint32_t (*)(uint32_t, const uint8_t*, size_t);

// Each path against zlib over lengths around its block sizes, at an aligned
// and an unaligned start, from three starting values.
void expect_zlib_values(Crc32Path path) {
    std::mt19937 rng(7);
    std::vector<uint8_t> data(131072 + 64);
    for (uint8_t& b : data) b = uint8_t(rng());
    const size_t lengths[] = {0,   1,   7,   8,   9,   15,  16,  63,   64,    65,    79,    80,
                              127, 128, 129, 191, 511, 512, 513, 1000, 32768, 32773, 131072};
    for (size_t n : lengths)
        for (size_t offset : {size_t(0), size_t(3)})
            for (uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u}) {
                SCOPED_TRACE(::testing::Message() << "length " << n << " offset " << offset << " start " << start);
                const uint8_t* p = data.data() + offset;
                EXPECT_EQ(path(start, p, n), uint32_t(crc32(start, p, uInt(n))));
            }
}

TEST(Crc32Fold, PortableMatchesZlibForEveryLengthAndStart) { expect_zlib_values(crc32_portable); }

TEST(Crc32Fold, FastestMatchesZlibForEveryLengthAndStart) { expect_zlib_values(crc32_fast); }

TEST(Crc32Fold, FoldedMatchesZlibForEveryLengthAndStart) {
    if (!crc32_fold_available()) GTEST_SKIP() << "no carry-less multiplication on this processor";
    expect_zlib_values(crc32_fold);
    if (crc32_fold256_available()) expect_zlib_values(crc32_fold256);
    if (crc32_fold512_available()) expect_zlib_values(crc32_fold512);
}

}  // namespace

// Messages cut into parts of every width around the wide path's four
// blocks, listed position by position (one message alone; three; four, as
// the planes of a page are, whose parts at one position share their factors
// and are read together): each message's parts' remainders, each block moved
// to the message's end, add up with the start to zlib's CRC of the message,
// on every path there is.
TEST(Crc32Fold, MovedPartsAddUpToZlibsValueOnEveryPath) {
    if (!crc32_fold_available()) GTEST_SKIP() << "no carry-less multiplication on this processor";
    using Remainders = void (*)(const CrcPart*, size_t, size_t, CrcRemainder*);
    std::vector<Remainders> paths = {crc32_moved_remainders};
    if (crc32_fold512_available()) paths.push_back(crc32_moved_remainders_wide);
    constexpr size_t kBlocks = 120;
    std::mt19937 rng(9);
    std::vector<std::vector<uint8_t>> messages(4, std::vector<uint8_t>(kBlocks * 16));
    std::vector<uint32_t> expected;
    for (std::vector<uint8_t>& message : messages) {
        for (uint8_t& b : message) b = uint8_t(rng());
        expected.push_back(uint32_t(crc32(0, message.data(), uInt(message.size()))));
    }
    // Block b moved over the blocks after it; the last over none.
    std::vector<CrcShift> shifts(kBlocks);
    crc32_shift_series(0, 16, shifts.data(), kBlocks);
    std::reverse(shifts.begin(), shifts.end());
    for (size_t path = 0; path < paths.size(); ++path)
        for (size_t count : {1, 3, 4})
            for (size_t width : {1, 3, 4, 5, 8, 10}) {
                SCOPED_TRACE(::testing::Message()
                             << "path " << path << ", " << count << " messages, parts of " << width << " blocks");
                std::vector<CrcPart> parts;
                for (size_t b = 0; b < kBlocks; b += width)
                    for (size_t m = 0; m < count; ++m) parts.push_back({&messages[m][b * 16], &shifts[b]});
                std::vector<CrcRemainder> out(parts.size());
                paths[path](parts.data(), parts.size(), width, out.data());
                for (size_t m = 0; m < count; ++m) {
                    CrcRemainder sum = crc32_start(kBlocks * 16);
                    for (size_t k = m; k < out.size(); k += count) sum ^= out[k];
                    EXPECT_EQ(crc32_of_remainder(sum), expected[m]) << "message " << m;
                }
            }
}
