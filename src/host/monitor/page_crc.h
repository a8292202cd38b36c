#pragma once
// The CRC-32 of the four planes of a graphics page, plane 0 first: in one
// pass over the page, and line by line, reading again only the lines whose
// version changed since that page's last checksum.
#include <array>
#include <cstdint>

#include "host/monitor/crc32_fold.h"
#include "machine/graphics_vram.h"

uint32_t page_crc(const pc98::GraphicsVram& vram, int page);

// The lines (0..lines - 1, at most a page's) whose version differs from the
// one seen: bit line % 64 of bits[line / 64] set for each, the bits past the
// last line clear; their count. The wide form, for processors with AVX-512,
// reads sixteen versions at a time.
int changed_line_bits(const uint32_t* versions, const uint32_t* seen, int lines, uint64_t* bits);
int changed_line_bits_wide(const uint32_t* versions, const uint32_t* seen, int lines, uint64_t* bits);

// The same value as page_crc() as long as every change of the pages goes
// through the plane windows (which bump the line versions). One remainder
// per plane and display line is kept for each page, moved to its plane's
// end, and each plane's sum of them; a changed line's new remainder replaces
// its old one in the sum. Where more lines changed than a pass over the
// whole page costs, it takes the one pass.
class LinewisePageCrc {
public:
    LinewisePageCrc();
    uint32_t crc(const pc98::GraphicsVram& vram, int page);

private:
    static constexpr int kLines = pc98::GraphicsVram::kVersionLines;
    static constexpr int kPlanes = pc98::GraphicsVram::kPlanes;
    static_assert(kPlanes == kCrcQuad, "the planes are read as one quad");
    static constexpr uint32_t kBlockBytes = 16;
    static constexpr uint32_t kPlaneBlocks = pc98::GraphicsVram::kPlaneBytes / kBlockBytes;
    // The changed lines as bits, 64 lines to a word.
    static constexpr int kChangedWords = (kLines + 63) / 64;
    using ChangedLines = std::array<uint64_t, kChangedWords>;

    struct Page {
        bool known = false;
        std::array<uint32_t, kLines> versions{};
        // A line's four planes side by side: one cache line.
        alignas(64) std::array<CrcQuadRemainders, kLines> lines{};
        CrcQuadRemainders planes{};
    };

    // The lines of `page` whose version is not the one last read (all of
    // them before the first read); their count.
    int changed_lines(const pc98::GraphicsVram& vram, int page, ChangedLines& changed) const;
    // Reads the changed lines into the planes' sums.
    void read_lines(const pc98::GraphicsVram& vram, int page, const ChangedLines& changed);

    // Past this many changed lines the one pass is taken. With 64-byte
    // products the one pass runs at about a memcpy of the page (about 3 us
    // here) and a changed line costs about 12-25 ns; with 16-byte products
    // the one pass takes about 3.5 times as long, a line about 30-45 ns. A
    // one pass leaves the lines it saw to be read again at the next checksum
    // by lines, so a low break-even feeds itself: frames past it make the
    // next one pass too (a race frame changes 92 lines on average, a few
    // frames over 150).
    static constexpr int kOnePassLines = 300;

    std::array<Page, pc98::GraphicsVram::kPages> pages_{};
    // Block b of a plane is moved by block_shifts_[b] to the plane's end;
    // plane p's sum over plane_shifts_[kPlanes - 2 - p] to the page's end.
    std::array<CrcShift, kPlaneBlocks> block_shifts_{};
    std::array<CrcShift, kPlanes - 1> plane_shifts_{};
    CrcRemainder start_{};
    // The lines being read.
    std::array<uint16_t, kLines> reading_{};
    bool folding_ = false;
    bool wide_ = false;
    bool wide_scan_ = false;
};
