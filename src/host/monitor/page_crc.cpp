#include "host/monitor/page_crc.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

using pc98::GraphicsVram;

static_assert(GraphicsVram::kLineBytes % 16 == 0 && GraphicsVram::kPlaneBytes % 16 == 0, "lines fold as whole blocks");
constexpr uint64_t kPageBytes = uint64_t(GraphicsVram::kPlaneBytes) * GraphicsVram::kPlanes;

}  // namespace

uint32_t page_crc(const GraphicsVram& vram, int page) {
    uint32_t crc = 0;
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        crc = crc32_fast(crc, vram.plane(page, p), GraphicsVram::kPlaneBytes);
    return crc;
}

LinewisePageCrc::LinewisePageCrc() : folding_(crc32_fold_available()), wide_(crc32_fold512_available()) {
    if (!folding_) return;
    // The series runs from the plane's last block (moved over nothing) back.
    crc32_shift_series(0, kBlockBytes, block_shifts_.data(), block_shifts_.size());
    std::reverse(block_shifts_.begin(), block_shifts_.end());
    crc32_shift_series(GraphicsVram::kPlaneBytes, GraphicsVram::kPlaneBytes, plane_shifts_.data(),
                       plane_shifts_.size());
    start_ = crc32_start(kPageBytes);
}

int LinewisePageCrc::changed_lines(const GraphicsVram& vram, int page, ChangedLines& changed) const {
    const Page& pg = pages_[size_t(page)];
    if (!pg.known) {
        changed.fill(~uint64_t(0));
        changed.back() = ~uint64_t(0) >> (64 * kChangedWords - kLines);
        return kLines;
    }
    // A byte a line first (a loop the compiler makes vector compares of),
    // then each eight bytes of 0 or 1 into eight bits by one product (byte k
    // lands on bit 56 + k, and no two partial products meet) and their count
    // by another (every byte lands on the top byte).
    std::array<uint8_t, 64 * kChangedWords> differs;
    std::fill(differs.begin() + kLines, differs.end(), uint8_t(0));
    for (int line = 0; line < kLines; ++line)
        differs[size_t(line)] = vram.line_version(page, line) != pg.versions[size_t(line)];
    constexpr uint64_t kGather = 0x0102040810204080, kSum = 0x0101010101010101;
    int count = 0;
    for (int w = 0; w < kChangedWords; ++w) {
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) {
            uint64_t eight;
            std::memcpy(&eight, &differs[size_t(64 * w + 8 * k)], sizeof eight);
            bits |= ((eight * kGather) >> 56) << (8 * k);
            count += int((eight * kSum) >> 56);
        }
        changed[size_t(w)] = bits;
    }
    return count;
}

void LinewisePageCrc::read_lines(const GraphicsVram& vram, int page, const ChangedLines& changed) {
    Page& pg = pages_[size_t(page)];
    constexpr int kLastLine = kLines - 1;  // shorter: the plane's end comes first
    constexpr uint32_t kLineBlocks = GraphicsVram::kLineBytes / kBlockBytes;
    constexpr uint32_t kLastLineBlocks = kPlaneBlocks - kLineBlocks * uint32_t(kLastLine);
    size_t lines = 0;
    for (int w = 0; w < kChangedWords; ++w)
        for (uint64_t bits = changed[size_t(w)]; bits != 0; bits &= bits - 1) {
            const int line = 64 * w + std::countr_zero(bits);
            pg.versions[size_t(line)] = vram.line_version(page, line);
            reading_[lines++] = uint16_t(line);
            // Its kept remainders, rarely still in the cache after the frame
            // between, are fetched while the list is made.
            __builtin_prefetch(&pg.lines[size_t(line)], 1);
        }
    CrcQuad quad{{}, block_shifts_.data(), pg.lines.data()};
    for (int p = 0; p < kPlanes; ++p) quad.messages[p] = vram.plane(page, p);
    // Whole lines first; the last line, if read, is the last in the list.
    const size_t whole = lines - size_t(lines != 0 && reading_[lines - 1] == kLastLine);
    const auto replace = wide_ ? crc32_replace_lines_wide : crc32_replace_lines;
    replace(quad, reading_.data(), whole, GraphicsVram::kLineBytes, kLineBlocks, pg.planes);
    if (whole != lines) replace(quad, &reading_[whole], 1, GraphicsVram::kLineBytes, kLastLineBlocks, pg.planes);
}

uint32_t LinewisePageCrc::crc(const GraphicsVram& vram, int page) {
    if (!folding_) return page_crc(vram, page);
    Page& pg = pages_[size_t(page)];
    ChangedLines changed;
    // Past the break-even the one pass is cheaper; the lines it leaves
    // stale keep their old versions, so the next checksum by lines reads them.
    // The first checksum of a page reads every line, once, so that later
    // ones have lines to keep.
    if (changed_lines(vram, page, changed) > kOnePassLines && pg.known) return page_crc(vram, page);
    read_lines(vram, page, changed);
    pg.known = true;
    CrcRemainder sum = start_;
    for (int p = 0; p < kPlanes - 1; ++p)
        sum ^= crc32_shifted(pg.planes[size_t(p)], plane_shifts_[size_t(kPlanes - 2 - p)]);
    sum ^= pg.planes[size_t(kPlanes - 1)];
    return crc32_of_remainder(sum);
}
