#include "host/monitor/page_crc.h"

#include <algorithm>

namespace {

using pc98::GraphicsVram;

constexpr uint32_t kBlockBytes = 16;
static_assert(GraphicsVram::kLineBytes % kBlockBytes == 0 && GraphicsVram::kPlaneBytes % kBlockBytes == 0,
              "lines fold as whole blocks");
// The last line of a plane is shorter: the plane's end comes first.
constexpr uint32_t kLastLineBytes =
    GraphicsVram::kPlaneBytes - GraphicsVram::kLineBytes * uint32_t(GraphicsVram::kVersionLines - 1);
constexpr uint64_t kPageBytes = uint64_t(GraphicsVram::kPlaneBytes) * GraphicsVram::kPlanes;

}  // namespace

uint32_t page_crc(const GraphicsVram& vram, int page) {
    uint32_t crc = 0;
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        crc = crc32_fast(crc, vram.plane(page, p), GraphicsVram::kPlaneBytes);
    return crc;
}

LinewisePageCrc::LinewisePageCrc()
    : folding_(crc32_fold_available()),
      one_pass_lines_(crc32_fold512_available()   ? kOnePassLinesWide
                      : crc32_fold256_available() ? kOnePassLinesHalfWide
                                                  : kOnePassLinesNarrow) {
    if (!folding_) return;
    crc32_shift_series(kLastLineBytes, GraphicsVram::kLineBytes, line_shifts_.data(), line_shifts_.size());
    crc32_shift_series(GraphicsVram::kPlaneBytes, GraphicsVram::kPlaneBytes, plane_shifts_.data(),
                       plane_shifts_.size());
    start_ = crc32_start(kPageBytes);
}

void LinewisePageCrc::read_line(const GraphicsVram& vram, int page, int line) {
    Page& pg = pages_[page];
    const uint32_t offset = uint32_t(line) * GraphicsVram::kLineBytes;
    const uint32_t blocks = std::min(GraphicsVram::kLineBytes, GraphicsVram::kPlaneBytes - offset) / kBlockBytes;
    const CrcShift* shift = line == kLines - 1 ? nullptr : &line_shifts_[size_t(kLines - 2 - line)];
    const uint8_t* parts[kPlanes];
    for (int p = 0; p < kPlanes; ++p) parts[p] = vram.plane(page, p) + offset;
    CrcRemainder fresh[kPlanes];
    crc32_shifted_remainders(parts, kPlanes, blocks, shift, fresh);
    for (int p = 0; p < kPlanes; ++p) {
        CrcRemainder& kept = pg.lines[size_t(p)][size_t(line)];
        pg.planes[size_t(p)] ^= kept;
        pg.planes[size_t(p)] ^= fresh[p];
        kept = fresh[p];
    }
}

uint32_t LinewisePageCrc::crc(const GraphicsVram& vram, int page) {
    if (!folding_) return page_crc(vram, page);
    Page& pg = pages_[page];
    int changed = 0;
    for (int line = 0; line < kLines; ++line)
        changed += !pg.known || vram.line_version(page, line) != pg.versions[size_t(line)];
    // Past the break-even the one pass is cheaper; the lines it leaves
    // stale keep their old versions, so the next checksum by lines reads them.
    // The first checksum of a page reads every line, once, so that later
    // ones have lines to keep.
    if (pg.known && changed > one_pass_lines_) return page_crc(vram, page);
    // The changed lines listed without a branch per line (a branch per line
    // cost more than the count above).
    std::array<uint16_t, kLines> lines;
    int listed = 0;
    for (int line = 0; line < kLines; ++line) {
        lines[size_t(listed)] = uint16_t(line);
        listed += !pg.known || vram.line_version(page, line) != pg.versions[size_t(line)];
    }
    for (int i = 0; i < listed; ++i) {
        const int line = lines[size_t(i)];
        pg.versions[size_t(line)] = vram.line_version(page, line);
        read_line(vram, page, line);
    }
    pg.known = true;
    CrcRemainder sum = start_;
    for (int p = 0; p < kPlanes - 1; ++p)
        sum ^= crc32_shifted(pg.planes[size_t(p)], plane_shifts_[size_t(kPlanes - 2 - p)]);
    sum ^= pg.planes[size_t(kPlanes - 1)];
    return crc32_of_remainder(sum);
}
