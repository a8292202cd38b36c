// Block accesses to memory against the same accesses made one byte at a
// time through write8/read8: the row moves (write_rows, fill_rows,
// read_rows, write_planes, the same block in all four plane windows,
// write_squares, blocks of 2-byte rows side by side from sources of their
// own in all four, write_square_blocks, several such blocks at offsets of
// their own, mask_planes, a masked block read and written back in
// all four, and mask_planes_words, the same with each row given as a word)
// and the plain block moves the program makes through the bus (far_write,
// far_read, far_fill and far_copy, which are Memory's write_block,
// read_block, fill_block and copy_block). On random planes and RAM, for
// every charger mode, both draw pages and blocks inside a plane window,
// across window boundaries, past the end of a plane and of the address
// space, the planes, the RAM and the bytes read must come out the same, and
// the line versions must move for exactly the lines written.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "machine/bus.h"
#include "machine/machine.h"

namespace {

using pc98::GraphicsVram;

enum class Op {
    Write,
    Fill,
    Read,
    WritePlanes,
    WriteSquares,
    WriteSquareBlocks,
    MaskPlanes,
    MaskPlanesWords,
    FarWrite,
    FarFill,
    FarRead,
    CopyDown,
    CopyUp,
    CopyApart
};

constexpr Op kOps[] = {Op::Write,        Op::Fill,
                       Op::Read,         Op::WritePlanes,
                       Op::WriteSquares, Op::WriteSquareBlocks,
                       Op::MaskPlanes,   Op::MaskPlanesWords,
                       Op::FarWrite,     Op::FarFill,
                       Op::FarRead,      Op::CopyDown,
                       Op::CopyUp,       Op::CopyApart};

bool is_all_planes(Op op) {
    return op == Op::WritePlanes || op == Op::WriteSquares || op == Op::WriteSquareBlocks || op == Op::MaskPlanes ||
           op == Op::MaskPlanesWords;
}

struct Block {
    uint32_t lin;
    uint32_t row_bytes;
    uint32_t rows;
    uint32_t pitch;
    const char* what;
};

constexpr uint32_t kPlane0 = 0xA8000, kPlane1 = 0xB0000, kPlane2 = 0xB8000, kPlane3 = 0xE0000;
constexpr uint32_t kWindows[] = {kPlane0, kPlane1, kPlane2, kPlane3};
constexpr uint32_t kWindowMask = 0x7FFF;

const Block kBlocks[] = {
    {kPlane0 + 10 * 80 + 3, 2, 16, 80, "tile rows"},
    {kPlane2 + 5 * 80 + 79, 2, 16, 80, "tile rows across a line end"},
    {kPlane1 + 20 * 80 + 10, 6, 48, 80, "three bands of three tiles"},
    {kPlane3 + 100, 5, 32, 80, "shifted sprite rows in plane 3"},
    {kPlane1 + 2000, 4, 32, 80, "sprite rows"},
    {kPlane2 + 77, 1, 8, 80, "a column of bytes"},
    {kPlane0 + 3000, 3, 20, 80, "narrow shifted sprite rows"},
    {kPlane1 + 4000, 6, 12, 80, "wide sprite rows"},
    {kPlane3 + 5000, 8, 10, 80, "wider sprite rows"},
    {kPlane1, 32000, 1, 0, "the visible page of a plane"},
    {kPlane1 + 800, 80, 16, 80, "a band of whole lines"},
    {kPlane2, 32768, 1, 0, "a whole plane"},
    {kPlane0 + 7, 2, 30, 160, "alternate lines"},
    {kPlane0 + 78, 5, 3, 80, "rows across a line end"},
    {kPlane0 + 500, 7, 9, 1, "overlapping rows"},
    {kPlane3 + 32768 - 8, 5, 4, 1, "overlapping rows ending at the end of plane 3"},
    {kPlane1 + 32768 - 3 * 80 - 6, 5, 4, 80, "sprite rows, the last one's word past the end of plane 1"},
    {kPlane1 + 40, 3, 4, 0, "the same row again"},
    {kPlane0 + 32000 + 5, 10, 5, 80, "past the visible page"},
    {kPlane0 + 32700, 8, 3, 80, "from plane 0's window into plane 1's"},
    {kPlane2 + 32760, 16, 2, 80, "past the end of plane 2 into RAM"},
    {kPlane3 + 32700, 10, 2, 80, "past the end of plane 3 into RAM"},
    {kPlane0 - 8, 16, 1, 0, "from RAM into plane 0's window"},
    {kPlane0 - 0x80, 0x100, 1, 0, "RAM on into plane 0's window"},
    {kPlane2 + 0x7FF0, 0x20, 1, 0, "the end of plane 2's window on into RAM"},
    {kPlane3 - 0x10, 0x10020, 1, 0, "RAM through plane 3's window into RAM"},
    {kPlane3 + 0x7FF8, 0x10, 1, 0, "the end of plane 3's window on into RAM"},
    {0x00400, 300, 1, 0, "plain RAM"},
    {0x10000, 0xFFFF, 1, 0, "a long run of plain RAM"},
    {0x9FFF0, 0x40, 1, 0, "RAM on into text VRAM"},
    {0xFFFF0, 0x30, 1, 0, "past the end of the address space"},
};

struct Charger {
    uint8_t mode;
    const char* what;
};

const Charger kChargers[] = {
    {0x00, "off"},
    {0x80, "TDW, all planes (reads compare)"},
    {0x8A, "TDW, planes 0 and 2"},
    {0xC0, "RMW, all planes"},
    {0xC5, "RMW, planes 1 and 3"},
    {0xCF, "RMW, no plane"},
};

// RAM where blocks lie, run on past the windows or are copied from.
constexpr std::pair<uint32_t, uint32_t> kRam[] = {
    {0x00000, 0x1000},          {0x10000, 0x30000},         {0x9F000, kPlane0 - 0x9F000},
    {kPlane2 + 0x8000, 0x1000}, {kPlane3 - 0x1000, 0x1000}, {kPlane3 + 0x8000, 0x1000},
    {0xF8000, 0x8000}};

// Where a copy takes its bytes from, counted from its destination: just
// above it (the source overlaps the destination's end), just below it (the
// destination starts inside the source, so the first bytes moved repeat),
// and far above (another window, or RAM).
int32_t copy_source_distance(Op op) {
    switch (op) {
    case Op::CopyDown: return -5;
    case Op::CopyUp: return 7;
    case Op::CopyApart: return 0x18000;
    default: return 0;
    }
}

bool is_far_block(Op op) { return op >= Op::FarWrite; }

constexpr uint32_t kSquareBytes = GraphicsVram::kSquareBytes;
constexpr uint32_t kWordBytes = GraphicsVram::kWordBytes;

// The block as the operation walks it: a far block move takes the rows as
// one run of row_bytes * rows bytes; write_squares as many whole squares
// side by side as fit in a row, at least one; mask_planes_words the first
// bytes of each row that fit in a word.
Block walked(Op op, const Block& b) {
    if (op == Op::MaskPlanesWords)
        return Block{b.lin, b.row_bytes < kWordBytes ? b.row_bytes : kWordBytes, b.rows, b.pitch, b.what};
    if (op == Op::WriteSquares || op == Op::WriteSquareBlocks)
        return Block{b.lin, b.row_bytes < kSquareBytes ? kSquareBytes : b.row_bytes / kSquareBytes * kSquareBytes,
                     b.rows, b.pitch, b.what};
    if (!is_far_block(op)) return b;
    return Block{b.lin, b.row_bytes * b.rows, 1, 0, b.what};
}

using Versions = std::vector<uint32_t>;

Versions versions(const GraphicsVram& vram) {
    Versions v;
    for (int page = 0; page < GraphicsVram::kPages; ++page)
        for (int line = 0; line < GraphicsVram::kVersionLines; ++line) v.push_back(vram.line_version(page, line));
    return v;
}

// The entries (page * kVersionLines + line) that differ.
std::set<size_t> changed(const Versions& before, const Versions& after) {
    std::set<size_t> out;
    for (size_t i = 0; i < before.size(); ++i)
        if (after[i] != before[i]) out.insert(i);
    return out;
}

// The linear address of byte i of row r of the block at `start`.
uint32_t byte_at(const Block& b, uint32_t start, uint32_t r, uint32_t i) {
    return (start + r * b.pitch + i) & (pc98::Memory::kSize - 1);
}

// write_planes and mask_planes put the block at the same offset in every
// window: the block's address within its window.
uint32_t window_offset(const Block& b) { return b.lin & kWindowMask; }

// The linear addresses where the operation starts its block, one per plane
// for write_planes and mask_planes.
std::vector<uint32_t> starts(Op op, const Block& b) {
    if (!is_all_planes(op)) return {b.lin};
    std::vector<uint32_t> out;
    for (uint32_t w : kWindows) out.push_back(w + window_offset(b));
    return out;
}

// The entries (page * kVersionLines + line) of every window byte the operation writes.
std::set<size_t> lines_of(Op op, const Block& b, int page) {
    std::set<size_t> lines;
    if (op == Op::Read || op == Op::FarRead) return lines;
    for (uint32_t start : starts(op, b))
        for (uint32_t r = 0; r < b.rows; ++r)
            for (uint32_t i = 0; i < b.row_bytes; ++i) {
                const uint32_t lin = byte_at(b, start, r, i);
                int plane;
                if (pc98::Memory::window(lin, plane))
                    lines.insert(size_t(page) * GraphicsVram::kVersionLines +
                                 (lin & 0x7FFF) / GraphicsVram::kLineBytes);
            }
    return lines;
}

struct Case {
    Op op;
    const Charger* charger;
    int page;
    const Block* block;
};

class Spans : public ::testing::Test {
protected:
    // `spans` is made last, so the bus reaches it.
    std::unique_ptr<pc98::Machine> bytes = std::make_unique<pc98::Machine>();
    std::unique_ptr<pc98::Machine> spans = std::make_unique<pc98::Machine>();

    // Random planes and RAM, made once: every case starts from them.
    struct Contents {
        std::vector<uint8_t> planes;            // page by page, plane by plane
        std::vector<std::vector<uint8_t>> ram;  // one per kRam entry
    };
    static const Contents& random_contents() {
        static const Contents contents = [] {
            std::mt19937 rng(41);
            Contents c;
            c.planes.resize(size_t(GraphicsVram::kPages) * GraphicsVram::kPlanes * GraphicsVram::kPlaneBytes);
            for (uint8_t& v : c.planes) v = uint8_t(rng());
            for (const auto& [lin, n] : kRam) {
                c.ram.emplace_back(n);
                for (uint8_t& v : c.ram.back()) v = uint8_t(rng());
            }
            return c;
        }();
        return contents;
    }

    // The same planes, RAM, charger and draw page on both machines.
    void prepare(std::mt19937& rng, const Case& c) {
        std::array<uint8_t, 4> tiles;
        for (uint8_t& t : tiles) t = uint8_t(rng());
        const Contents& contents = random_contents();
        for (pc98::Machine* m : {spans.get(), bytes.get()}) {
            const uint8_t* from = contents.planes.data();
            for (int page = 0; page < GraphicsVram::kPages; ++page)
                for (int p = 0; p < GraphicsVram::kPlanes; ++p, from += GraphicsVram::kPlaneBytes)
                    std::memcpy(m->vram().plane(page, p), from, GraphicsVram::kPlaneBytes);
            for (size_t i = 0; i < std::size(kRam); ++i)
                std::memcpy(m->memory().ram(kRam[i].first), contents.ram[i].data(), kRam[i].second);
            m->out(0xA6, uint8_t(c.page));
            m->out(0x7C, c.charger->mode);
            for (uint8_t t : tiles) m->out(0x7E, t);
        }
    }

    // Runs the case as one block access on `spans` and byte by byte on
    // `bytes`; returns what each read.
    std::pair<std::vector<uint8_t>, std::vector<uint8_t>> run(std::mt19937& rng, const Case& c) {
        const Block b = walked(c.op, *c.block);
        const size_t n = size_t(b.row_bytes) * b.rows;
        // write_planes reads plane p's rows from data + p * stride (mask_planes
        // the mask first, then the planes); the gap shows a wrong stride.
        const uint32_t stride = uint32_t(n + 5);
        const size_t blocks = c.op == Op::WritePlanes ? 4 : c.op == Op::MaskPlanes ? 5 : 0;
        std::vector<uint8_t> data(blocks != 0 ? blocks * stride : n);
        for (uint8_t& v : data) v = uint8_t(rng());
        const uint8_t value = uint8_t(rng());
        const uint32_t source = uint32_t(b.lin + uint32_t(copy_source_distance(c.op))) & (pc98::Memory::kSize - 1);
        std::vector<uint8_t> read_spans(n), read_bytes(n);
        pc98::Memory& ms = spans->memory();
        pc98::Memory& mb = bytes->memory();
        const uint16_t seg = uint16_t(b.lin >> 4), off = uint16_t(b.lin & 15);
        switch (c.op) {
        case Op::Write: ms.write_rows(b.lin, data.data(), b.row_bytes, b.rows, b.pitch); break;
        case Op::Fill: ms.fill_rows(b.lin, value, b.row_bytes, b.rows, b.pitch); break;
        case Op::Read: ms.read_rows(b.lin, read_spans.data(), b.row_bytes, b.rows, b.pitch); break;
        case Op::WritePlanes:
            ms.write_planes(window_offset(b), data.data(), stride, b.row_bytes, b.rows, b.pitch);
            break;
        case Op::WriteSquares:
        case Op::WriteSquareBlocks:
        case Op::MaskPlanesWords: break;
        case Op::MaskPlanes: ms.mask_planes(window_offset(b), data.data(), stride, b.row_bytes, b.rows, b.pitch); break;
        case Op::FarWrite: far_write(seg, off, data.data(), n); break;
        case Op::FarFill: far_fill(seg, off, value, n); break;
        case Op::FarRead: far_read(seg, off, read_spans.data(), n); break;
        case Op::CopyDown:
        case Op::CopyUp:
        case Op::CopyApart: far_copy(seg, off, uint16_t(source >> 4), uint16_t(source & 15), n); break;
        }
        if (c.op == Op::WriteSquares) {
            // Square j's four planes from its own source, the sources in the
            // reverse order of the squares; byte by byte, square by square.
            const uint32_t count = b.row_bytes / kSquareBytes;
            const uint32_t square_stride = uint32_t(b.rows) * kSquareBytes + 3;
            std::vector<uint8_t> sources(size_t(count) * 4 * square_stride);
            for (uint8_t& v : sources) v = uint8_t(rng());
            std::vector<const uint8_t*> squares(count);
            for (uint32_t j = 0; j < count; ++j)
                squares[j] = sources.data() + size_t(count - 1 - j) * 4 * square_stride;
            ms.write_squares(window_offset(b), squares.data(), count, square_stride, b.rows, b.pitch);
            const std::vector<uint32_t> windows = starts(c.op, b);
            for (uint32_t j = 0; j < count; ++j)
                for (size_t p = 0; p < windows.size(); ++p)
                    for (uint32_t r = 0; r < b.rows; ++r)
                        for (uint32_t i = 0; i < kSquareBytes; ++i)
                            mb.write8(byte_at(b, windows[p], r, j * kSquareBytes + i),
                                      squares[j][p * square_stride + r * kSquareBytes + i]);
            return {read_spans, read_bytes};
        }
        if (c.op == Op::WriteSquareBlocks) {
            // The block's rows in three (or two, or one) blocks of squares of
            // equal height, given from the last to the first, each block's
            // squares from sources of their own; byte by byte, block by block.
            const uint32_t count = b.row_bytes / kSquareBytes;
            const uint32_t parts = b.rows % 3 == 0 ? 3 : b.rows % 2 == 0 ? 2 : 1, rows = b.rows / parts;
            const uint32_t square_stride = rows * kSquareBytes + 3;
            std::vector<uint8_t> sources(size_t(parts) * count * 4 * square_stride);
            for (uint8_t& v : sources) v = uint8_t(rng());
            std::vector<const uint8_t*> squares(size_t(parts) * count);
            for (size_t j = 0; j < squares.size(); ++j) squares[j] = sources.data() + j * 4 * square_stride;
            std::vector<uint32_t> offsets(parts);
            for (uint32_t k = 0; k < parts; ++k) offsets[k] = window_offset(b) + (parts - 1 - k) * rows * b.pitch;
            ms.write_square_blocks(offsets.data(), parts, squares.data(), count, square_stride, rows, b.pitch);
            const std::vector<uint32_t> windows = starts(c.op, b);
            for (uint32_t k = 0; k < parts; ++k)
                for (uint32_t j = 0; j < count; ++j)
                    for (size_t p = 0; p < windows.size(); ++p)
                        for (uint32_t r = 0; r < rows; ++r)
                            for (uint32_t i = 0; i < kSquareBytes; ++i)
                                mb.write8(byte_at(b, windows[p], (parts - 1 - k) * rows + r, j * kSquareBytes + i),
                                          squares[k * count + j][p * square_stride + r * kSquareBytes + i]);
            return {read_spans, read_bytes};
        }
        if (c.op == Op::MaskPlanesWords) {
            // Row r's word of what every plane keeps, then plane p's, the
            // gap of 3 words between blocks showing a wrong stride; past the
            // row everything kept and nothing set. The same as mask_planes
            // byte by byte with the kept bits inverted as the mask.
            const uint32_t word_stride = b.rows + 3;
            std::vector<uint64_t> words(size_t(GraphicsVram::kMaskedBlocks) * word_stride);
            for (size_t k = 0; k < words.size(); ++k) {
                const uint64_t past_row = b.row_bytes < kWordBytes ? ~0ull << (8 * b.row_bytes) : 0;
                const uint64_t w = uint64_t(rng()) << 32 | rng();
                words[k] = k < word_stride ? w | past_row : w & ~past_row;
            }
            ms.mask_planes_words(window_offset(b), words.data(), word_stride, b.row_bytes, b.rows, b.pitch);
            const std::vector<uint32_t> windows = starts(c.op, b);
            for (uint32_t r = 0; r < b.rows; ++r)
                for (uint32_t i = 0; i < b.row_bytes; ++i) {
                    const uint8_t mask = uint8_t(~(words[r] >> (8 * i)));
                    for (size_t p = 0; p < windows.size(); ++p) {
                        const uint32_t lin = byte_at(b, windows[p], r, i);
                        const uint8_t bits = uint8_t(words[(p + 1) * word_stride + r] >> (8 * i));
                        mb.write8(lin, uint8_t((mb.read8(lin) & ~mask) | bits));
                    }
                }
            return {read_spans, read_bytes};
        }
        if (c.op == Op::MaskPlanes) {
            // Byte by byte, each byte in every plane window before the next byte.
            const std::vector<uint32_t> windows = starts(c.op, b);
            for (uint32_t r = 0; r < b.rows; ++r)
                for (uint32_t i = 0; i < b.row_bytes; ++i) {
                    const size_t k = size_t(r) * b.row_bytes + i;
                    for (size_t p = 0; p < windows.size(); ++p) {
                        const uint32_t lin = byte_at(b, windows[p], r, i);
                        mb.write8(lin, uint8_t((mb.read8(lin) & ~data[k]) | data[(p + 1) * stride + k]));
                    }
                }
            return {read_spans, read_bytes};
        }
        size_t plane_start = 0;
        for (uint32_t start : starts(c.op, b)) {
            size_t k = plane_start;
            for (uint32_t r = 0; r < b.rows; ++r)
                for (uint32_t i = 0; i < b.row_bytes; ++i, ++k) {
                    const uint32_t lin = byte_at(b, start, r, i);
                    switch (c.op) {
                    case Op::Write:
                    case Op::WritePlanes:
                    case Op::FarWrite: mb.write8(lin, data[k]); break;
                    case Op::WriteSquares:
                    case Op::WriteSquareBlocks:
                    case Op::MaskPlanes:
                    case Op::MaskPlanesWords: break;
                    case Op::Fill:
                    case Op::FarFill: mb.write8(lin, value); break;
                    case Op::Read:
                    case Op::FarRead: read_bytes[k] = mb.read8(lin); break;
                    case Op::CopyDown:
                    case Op::CopyUp:
                    case Op::CopyApart: mb.write8(lin, mb.read8(byte_at(b, source, r, i))); break;
                    }
                }
            plane_start += stride;
        }
        return {read_spans, read_bytes};
    }
};

const char* op_name(Op op) {
    switch (op) {
    case Op::Write: return "write rows";
    case Op::Fill: return "fill rows";
    case Op::Read: return "read rows";
    case Op::WritePlanes: return "write planes";
    case Op::WriteSquares: return "write squares";
    case Op::WriteSquareBlocks: return "write square blocks";
    case Op::MaskPlanes: return "mask planes";
    case Op::MaskPlanesWords: return "mask planes from words";
    case Op::FarWrite: return "far write";
    case Op::FarFill: return "far fill";
    case Op::FarRead: return "far read";
    case Op::CopyDown: return "far copy from just below";
    case Op::CopyUp: return "far copy from just above";
    case Op::CopyApart: return "far copy from far above";
    }
    return "?";
}

TEST_F(Spans, BlockAccessesMatchByteAccessesAndBumpTheLinesTheyTouch) {
    std::mt19937 rng(14);
    for (Op op : kOps)
        for (const Charger& charger : kChargers)
            for (int page = 0; page < GraphicsVram::kPages; ++page)
                for (const Block& block : kBlocks) {
                    const Case c{op, &charger, page, &block};
                    SCOPED_TRACE(::testing::Message() << op_name(op) << ", charger " << charger.what << ", page "
                                                      << page << ", " << block.what);
                    prepare(rng, c);
                    const Versions spans_before = versions(spans->vram());
                    const Versions bytes_before = versions(bytes->vram());
                    const auto [read_spans, read_bytes] = run(rng, c);

                    EXPECT_EQ(read_spans, read_bytes);
                    for (int pg = 0; pg < GraphicsVram::kPages; ++pg)
                        for (int p = 0; p < GraphicsVram::kPlanes; ++p)
                            ASSERT_EQ(std::memcmp(spans->vram().plane(pg, p), bytes->vram().plane(pg, p),
                                                  GraphicsVram::kPlaneBytes),
                                      0)
                                << "page " << pg << " plane " << p;
                    ASSERT_EQ(std::memcmp(spans->memory().ram(0), bytes->memory().ram(0), pc98::Memory::kSize), 0);

                    const std::set<size_t> touched = lines_of(op, walked(op, block), page);
                    EXPECT_EQ(changed(spans_before, versions(spans->vram())), touched) << "block access";
                    EXPECT_EQ(changed(bytes_before, versions(bytes->vram())), touched) << "byte access";
                }
}

}  // namespace
