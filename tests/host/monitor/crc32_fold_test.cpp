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

// Four messages read by lines of every width around the wide path's four
// blocks: first every line from nothing, then only the lines where bytes
// changed (some back to the bytes they had). The sums, with the start, are
// zlib's CRC of each message as it is, on every path there is.
TEST(Crc32Fold, LinesReadAgainKeepEachMessagesSumOnEveryPath) {
    if (!crc32_fold_available()) GTEST_SKIP() << "no carry-less multiplication on this processor";
    using Replace = void (*)(const CrcQuad&, const uint16_t*, size_t, uint32_t, size_t, CrcQuadRemainders&);
    std::vector<Replace> paths = {crc32_replace_lines};
    if (crc32_fold512_available()) paths.push_back(crc32_replace_lines_wide);
    constexpr size_t kBlocks = 120, kBytes = kBlocks * 16;
    // Block b moved over the blocks after it; the last over none.
    std::vector<CrcShift> shifts(kBlocks);
    crc32_shift_series(0, 16, shifts.data(), kBlocks);
    std::reverse(shifts.begin(), shifts.end());
    for (size_t path = 0; path < paths.size(); ++path)
        for (size_t width : {1, 3, 4, 5, 8, 10}) {
            SCOPED_TRACE(::testing::Message() << "path " << path << ", lines of " << width << " blocks");
            const size_t line_bytes = width * 16, line_count = kBlocks / width;
            std::mt19937 rng(uint32_t(path * 100 + width));
            std::vector<std::vector<uint8_t>> messages(kCrcQuad, std::vector<uint8_t>(kBytes));
            for (std::vector<uint8_t>& message : messages)
                for (uint8_t& b : message) b = uint8_t(rng());
            std::vector<CrcQuadRemainders> kept(line_count);
            CrcQuad quad{{}, shifts.data(), kept.data()};
            for (size_t m = 0; m < kCrcQuad; ++m) quad.messages[m] = messages[m].data();
            CrcQuadRemainders sums{};
            std::vector<uint16_t> lines(line_count);
            for (size_t l = 0; l < line_count; ++l) lines[l] = uint16_t(l);
            for (int round = 0; round < 3; ++round) {
                paths[path](quad, lines.data(), lines.size(), uint32_t(line_bytes), width, sums);
                for (size_t m = 0; m < kCrcQuad; ++m) {
                    CrcRemainder whole = crc32_start(kBytes);
                    whole ^= sums[m];
                    EXPECT_EQ(crc32_of_remainder(whole), uint32_t(crc32(0, messages[m].data(), uInt(kBytes))))
                        << "round " << round << ", message " << m;
                }
                lines.clear();
                for (int k = 0; k < 12; ++k) {
                    const size_t m = rng() % kCrcQuad, at = rng() % kBytes;
                    const uint8_t old = messages[m][at];
                    messages[m][at] = uint8_t(rng());
                    if (k % 4 == 0) messages[m][at] = old;  // written back
                    const auto line = uint16_t(at / line_bytes);
                    if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
                }
            }
        }
}
