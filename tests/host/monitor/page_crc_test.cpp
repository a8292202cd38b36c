// The line-by-line page checksum against the one-pass one, after writes of
// every kind through the plane windows, on both pages.
#include "host/monitor/page_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>

#include "machine/cpu_features.h"
#include "machine/graphics_vram.h"

namespace {

using pc98::GraphicsVram;
using pc98::PlaneSpan;

TEST(PageCrc, OnePassIsZlibsCrcOfTheFourPlanes) {
    GraphicsVram vram;
    std::mt19937 rng(3);
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        for (uint32_t i = 0; i < GraphicsVram::kPlaneBytes; i += 97) vram.plane(1, p)[i] = uint8_t(rng());
    std::string planes;
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        planes.append(reinterpret_cast<const char*>(vram.plane(1, p)), GraphicsVram::kPlaneBytes);
    EXPECT_EQ(page_crc(vram, 1),
              uint32_t(crc32(0, reinterpret_cast<const Bytef*>(planes.data()), uInt(planes.size()))));
}

// One step of drawing: a write of some kind somewhere in the draw page.
struct Stroke {
    const char* what;
    void (*draw)(GraphicsVram& vram, std::mt19937& rng);
};

uint32_t anywhere(std::mt19937& rng) { return uint32_t(rng()) % GraphicsVram::kPlaneBytes; }

const Stroke kStrokes[] = {
    {"byte", [](GraphicsVram& v, std::mt19937& rng) { v.write(int(rng() % 4), anywhere(rng), uint8_t(rng())); }},
    {"last byte of a plane",
     [](GraphicsVram& v, std::mt19937& rng) {
         v.write(int(rng() % 4), GraphicsVram::kPlaneBytes - 1, uint8_t(rng()));
     }},
    {"rows",
     [](GraphicsVram& v, std::mt19937& rng) {
         uint8_t src[6 * 20];
         for (uint8_t& b : src) b = uint8_t(rng());
         v.write_rows(int(rng() % 4), PlaneSpan{anywhere(rng) % 30000, 6, 20, 80}, src);
     }},
    {"filled rows",
     [](GraphicsVram& v, std::mt19937& rng) {
         v.fill_rows(int(rng() % 4), PlaneSpan{anywhere(rng) % 20000, 40, 100, 120}, uint8_t(rng()));
     }},
    {"four planes",
     [](GraphicsVram& v, std::mt19937& rng) {
         uint8_t src[4 * 32];
         for (uint8_t& b : src) b = uint8_t(rng());
         v.write_planes(PlaneSpan{anywhere(rng) % 31000, 2, 16, 80}, src, 32);
     }},
    {"tiles",
     [](GraphicsVram& v, std::mt19937& rng) {
         v.out(0x7C, 0x80 | uint8_t(rng() % 16));  // tile write, some planes left out
         for (int p = 0; p < 4; ++p) v.out(0x7E, uint8_t(rng()));
         v.fill_rows(0, PlaneSpan{anywhere(rng) % 30000, 10, 10, 80}, 0xFF);
         v.out(0x7C, 0);
     }},
    {"read-modify-write",
     [](GraphicsVram& v, std::mt19937& rng) {
         v.out(0x7C, 0xC0);
         for (int p = 0; p < 4; ++p) v.out(0x7E, uint8_t(rng()));
         v.write(0, anywhere(rng), uint8_t(rng()));
         v.out(0x7C, 0);
     }},
};

TEST(PageCrc, LineByLineEqualsOnePassAfterEveryKindOfWrite) {
    GraphicsVram vram;
    LinewisePageCrc lines;
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const int page = int(rng() % 2);
        vram.out(0xA6, uint8_t(page));
        const Stroke& stroke = kStrokes[rng() % std::size(kStrokes)];
        for (int k = int(rng() % 4); k >= 0; --k) stroke.draw(vram, rng);
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << stroke.what);
        ASSERT_EQ(lines.crc(vram, page), page_crc(vram, page));
        ASSERT_EQ(lines.crc(vram, 1 - page), page_crc(vram, 1 - page));
    }
}

TEST(PageCrc, FirstChecksumReadsWhatIsAlreadyThere) {
    GraphicsVram vram;
    vram.plane(0, 2)[12345] = 0x5A;  // not through a window: no version bumped
    LinewisePageCrc lines;
    EXPECT_EQ(lines.crc(vram, 0), page_crc(vram, 0));
    EXPECT_NE(lines.crc(vram, 0), lines.crc(vram, 1));
}

// Frames of a race's kind: a few to a hundred lines changed in every plane
// of either page, some of them written back to the bytes they had, each
// page checked after every frame (by lines or, past the break-even, by the
// one pass, whichever the count chooses).
TEST(PageCrc, LineByLineEqualsOnePassOverManyFramesOfChangedLines) {
    GraphicsVram vram;
    LinewisePageCrc lines;
    std::mt19937 rng(17);
    for (int frame = 0; frame < 200; ++frame) {
        const int page = frame % 2;
        vram.out(0xA6, uint8_t(page));
        const int changed = int(rng() % 120);
        for (int k = 0; k < changed; ++k) {
            const int plane = int(rng() % GraphicsVram::kPlanes);
            const uint32_t at = anywhere(rng);
            const uint8_t old = vram.plane(page, plane)[at];
            vram.write(plane, at, uint8_t(rng()));
            if (rng() % 4 == 0) vram.write(plane, at, old);  // back to its old bytes
        }
        SCOPED_TRACE(::testing::Message() << "frame " << frame << ", " << changed << " writes");
        ASSERT_EQ(lines.crc(vram, page), page_crc(vram, page));
        ASSERT_EQ(lines.crc(vram, 1 - page), page_crc(vram, 1 - page));
    }
}

// After the first checksum only lines with a new version are read: a byte
// changed behind the windows' back stays unseen. (Before, a first checksum
// of a page that took the one pass left every line unknown for good, so
// every later checksum took the one pass too.)
TEST(PageCrc, LaterChecksumsReadOnlyTheChangedLines) {
    if (!crc32_fold_available()) GTEST_SKIP() << "no carry-less multiplication: every checksum is the one pass";
    GraphicsVram vram;
    LinewisePageCrc lines;
    lines.crc(vram, 0);
    vram.plane(0, 1)[100] = 0x77;  // line 1, not through a window
    vram.write(3, 20000, 0x42);    // line 250, through a window
    const uint32_t seen = lines.crc(vram, 0);
    vram.plane(0, 1)[100] = 0;
    EXPECT_EQ(seen, page_crc(vram, 0));
}

// Both scans of the versions give the lines a compare of each finds, for
// every count of lines up to a page's (the last compare of the wide form
// reads fewer) and any number changed, at the first line, the last and
// the 64th (where a word of bits ends).
TEST(PageCrc, BothScansFindTheLinesWhoseVersionChanged) {
    constexpr int kMost = GraphicsVram::kVersionLines;
    constexpr int kWords = (kMost + 63) / 64;
    std::mt19937 rng(23);
    for (int lines = 1; lines <= kMost; lines += lines < 70 ? 1 : 17) {
        for (int changes : {0, 1, 3, lines / 2, lines}) {
            std::array<uint32_t, kMost> seen, versions;
            for (uint32_t& v : seen) v = uint32_t(rng());
            versions = seen;
            for (int k = 0; k < changes; ++k) {
                const int line = k == 0   ? 0
                                 : k == 1 ? lines - 1
                                 : k == 2 ? std::min(63, lines - 1)
                                          : int(rng() % uint32_t(lines));
                versions[size_t(line)] += 1 + uint32_t(rng() % 3);
            }
            for (int line = lines; line < kMost; ++line) versions[size_t(line)] = ~seen[size_t(line)];
            std::array<uint64_t, kWords> want{};
            int count = 0;
            for (int line = 0; line < lines; ++line)
                if (versions[size_t(line)] != seen[size_t(line)]) {
                    want[size_t(line / 64)] |= uint64_t(1) << (line % 64);
                    ++count;
                }
            for (auto scan : {changed_line_bits, changed_line_bits_wide}) {
                if (scan == changed_line_bits_wide && !pc98::cpu_has_avx512f) continue;
                SCOPED_TRACE(::testing::Message() << lines << " lines, " << changes << " changes, "
                                                  << (scan == changed_line_bits ? "portable" : "wide"));
                std::array<uint64_t, kWords> bits;
                bits.fill(~uint64_t(0));
                ASSERT_EQ(scan(versions.data(), seen.data(), lines, bits.data()), count);
                for (int w = 0; w < (lines + 63) / 64; ++w) ASSERT_EQ(bits[size_t(w)], want[size_t(w)]) << "word " << w;
            }
        }
    }
}

}  // namespace
