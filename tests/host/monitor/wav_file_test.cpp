#include "host/monitor/wav_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace {

constexpr size_t kHeaderBytes = 44;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Samples given in calls of every size (one alone, several blocks at once)
// come out in order, little-endian, with the sizes in the header, and
// nothing else: a longer file the last run left is written over and cut to
// them, a shorter one grows; the same when the bytes reach the system on a
// thread of their own.
TEST(WavFile, HoldsEverySampleInOrderWhateverTheCallsSizes) {
    const test_support::ScratchDir dir("wav_file");
    const std::string path = (dir / "run.wav").string();
    std::vector<int16_t> samples(200000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 7919 - 32768);
    for (const bool behind : {false, true})
        for (const size_t left_before : {size_t(0), size_t(1000), samples.size() * 3}) {
            if (left_before > 0) std::ofstream(path, std::ios::binary) << std::string(left_before, '\x5A');
            WavFile wav;
            std::string error;
            ASSERT_TRUE(wav.open(path, 48000, error)) << error;
            if (behind) {
                ASSERT_TRUE(wav.write_behind());
            }
            size_t done = 0;
            for (const size_t n : {size_t(1), size_t(800), size_t(9000), size_t(3), size_t(190196)}) {
                wav.write(samples.data() + done, n);
                done += n;
            }
            ASSERT_EQ(done, samples.size());
            wav.close();
            EXPECT_TRUE(wav.error().empty()) << wav.error();

            const std::string bytes = file_bytes(path);
            ASSERT_EQ(bytes.size(), kHeaderBytes + samples.size() * 2) << "over " << left_before << " bytes";
            const auto byte = [&](size_t i) { return uint8_t(bytes[i]); };
            EXPECT_EQ(byte(4) | byte(5) << 8 | byte(6) << 16 | uint32_t(byte(7)) << 24, bytes.size() - 8);
            EXPECT_EQ(byte(40) | byte(41) << 8 | byte(42) << 16 | uint32_t(byte(43)) << 24, samples.size() * 2);
            for (size_t i = 0; i < samples.size(); ++i) {
                const auto value = uint16_t(byte(kHeaderBytes + 2 * i) | byte(kHeaderBytes + 2 * i + 1) << 8);
                ASSERT_EQ(value, uint16_t(samples[i])) << "sample " << i << ", over " << left_before << " bytes";
            }
        }
}

// A write that fails on the writing thread is said by the next write or the
// close, as one on the caller's thread is.
TEST(WavFile, AWriteThatFailsBehindIsSaid) {
    for (const bool behind : {false, true}) {
        WavFile wav;
        std::string error;
        ASSERT_TRUE(wav.open("/dev/full", 48000, error)) << error;
        if (behind) {
            ASSERT_TRUE(wav.write_behind());
        }
        const std::vector<int16_t> samples(300000, 1);
        wav.write(samples.data(), samples.size());
        wav.close();
        EXPECT_EQ(wav.error(), "cannot write /dev/full: No space left on device") << "behind " << behind;
    }
}

}  // namespace
