#pragma once
// The CRC-32 of the four planes of a graphics page, plane 0 first: in one
// pass over the page, and line by line, reading again only the lines whose
// version changed since that page's last checksum.
#include <array>
#include <cstdint>

#include "host/monitor/crc32_fold.h"
#include "machine/graphics_vram.h"

uint32_t page_crc(const pc98::GraphicsVram& vram, int page);

// The same value as page_crc() as long as every change of the pages goes
// through the plane windows (which bump the line versions). One remainder
// per plane and display line is kept for each page, shifted to its plane's
// end, and each plane's sum of them. Where more lines changed than a pass
// over the whole page costs, it takes the one pass.
class LinewisePageCrc {
public:
    LinewisePageCrc();
    uint32_t crc(const pc98::GraphicsVram& vram, int page);

private:
    static constexpr int kLines = pc98::GraphicsVram::kVersionLines;
    static constexpr int kPlanes = pc98::GraphicsVram::kPlanes;

    struct Page {
        bool known = false;
        std::array<uint32_t, kLines> versions{};
        std::array<std::array<CrcRemainder, kLines>, kPlanes> lines{};
        std::array<CrcRemainder, kPlanes> planes{};
    };

    void read_line(const pc98::GraphicsVram& vram, int page, int line);

    // The changed lines that cost as much as one pass over the page, by the
    // one pass's width: with 64-byte products it runs at about a memcpy of
    // the page (about 4 us here, a changed line about 50 ns); with 16-byte
    // products about 3.5 times that; 32-byte products in between.
    static constexpr int kOnePassLinesWide = 74;
    static constexpr int kOnePassLinesHalfWide = 140;
    static constexpr int kOnePassLinesNarrow = 230;

    std::array<Page, pc98::GraphicsVram::kPages> pages_{};
    // Line l's remainder is shifted over line_shifts_[kLines - 2 - l] to its
    // plane's end (the last line is at the end); plane p's sum over
    // plane_shifts_[kPlanes - 2 - p] to the page's end.
    std::array<CrcShift, kLines - 1> line_shifts_{};
    std::array<CrcShift, kPlanes - 1> plane_shifts_{};
    CrcRemainder start_{};
    bool folding_ = false;
    int one_pass_lines_ = 0;
};
