#include "host/monitor/page_crc.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>

#include "machine/cpu_features.h"
#endif

namespace {

using pc98::GraphicsVram;

static_assert(GraphicsVram::kLineBytes % 16 == 0 && GraphicsVram::kPlaneBytes % 16 == 0, "lines fold as whole blocks");
constexpr uint64_t kPageBytes = uint64_t(GraphicsVram::kPlaneBytes) * GraphicsVram::kPlanes;

}  // namespace

int changed_line_bits(const uint32_t* versions, const uint32_t* seen, int lines, uint64_t* bits) {
    // A byte a line first (a loop the compiler makes vector compares of),
    // then each eight bytes of 0 or 1 into eight bits by one product (byte k
    // lands on bit 56 + k, and no two partial products meet) and their count
    // by another (every byte lands on the top byte).
    constexpr int kMostLines = GraphicsVram::kVersionLines;
    std::array<uint8_t, 64 * ((kMostLines + 63) / 64)> differs;
    const int words = (lines + 63) / 64;
    std::fill(differs.begin() + lines, differs.begin() + 64 * words, uint8_t(0));
    for (int line = 0; line < lines; ++line) differs[size_t(line)] = versions[line] != seen[line];
    constexpr uint64_t kGather = 0x0102040810204080, kSum = 0x0101010101010101;
    int count = 0;
    for (int w = 0; w < words; ++w) {
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k) {
            uint64_t eight;
            std::memcpy(&eight, &differs[size_t(64 * w + 8 * k)], sizeof eight);
            word |= ((eight * kGather) >> 56) << (8 * k);
            count += int((eight * kSum) >> 56);
        }
        bits[w] = word;
    }
    return count;
}

#if defined(__x86_64__)
// Sixteen versions a compare, whose mask is their sixteen bits, four
// compares a word of bits; the last compare reads only the lines left.
namespace {
__attribute__((target("avx512f"), always_inline)) inline uint64_t sixteen_differ(const uint32_t* versions,
                                                                                 const uint32_t* seen,
                                                                                 __mmask16 within) {
    return _mm512_cmpneq_epu32_mask(_mm512_maskz_loadu_epi32(within, versions), _mm512_maskz_loadu_epi32(within, seen));
}
}  // namespace

__attribute__((target("avx512f,popcnt"))) int changed_line_bits_wide(const uint32_t* versions, const uint32_t* seen,
                                                                     int lines, uint64_t* bits) {
    constexpr int kStep = 16;
    const int whole = lines / kStep;
    int count = 0;
    uint64_t word = 0;
    int step = 0;
    for (; step < whole; ++step) {
        const int line = step * kStep;
        word |= sixteen_differ(versions + line, seen + line, 0xFFFF) << (line % 64);
        if (line % 64 == 64 - kStep) {
            bits[line / 64] = word;
            count += __builtin_popcountll(word);
            word = 0;
        }
    }
    const int line = step * kStep;
    if (line < lines)
        word |= sixteen_differ(versions + line, seen + line, __mmask16((1u << (lines - line)) - 1)) << (line % 64);
    if (line % 64 != 0 || line < lines) {
        bits[line / 64] = word;
        count += __builtin_popcountll(word);
    }
    return count;
}
#else
int changed_line_bits_wide(const uint32_t* versions, const uint32_t* seen, int lines, uint64_t* bits) {
    return changed_line_bits(versions, seen, lines, bits);
}
#endif

uint32_t page_crc(const GraphicsVram& vram, int page) {
    uint32_t crc = 0;
    for (int p = 0; p < GraphicsVram::kPlanes; ++p)
        crc = crc32_fast(crc, vram.plane(page, p), GraphicsVram::kPlaneBytes);
    return crc;
}

LinewisePageCrc::LinewisePageCrc() : folding_(crc32_fold_available()), wide_(crc32_fold512_available()) {
#if defined(__x86_64__)
    wide_scan_ = pc98::cpu_has_avx512f;
#endif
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
    const auto scan = wide_scan_ ? changed_line_bits_wide : changed_line_bits;
    return scan(vram.line_versions(page), pg.versions.data(), kLines, changed.data());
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
            reading_[lines++] = uint16_t(line);
            // Its kept remainders, rarely still in the cache after the frame
            // between, are fetched while the list is made.
            __builtin_prefetch(&pg.lines[size_t(line)], 1);
        }
    // Every changed line is read, and the others' versions are those seen.
    std::copy_n(vram.line_versions(page), kLines, pg.versions.begin());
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
    return crc32_of_quad(pg.planes, plane_shifts_.data(), start_);
}
