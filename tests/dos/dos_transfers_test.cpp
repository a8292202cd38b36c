// Reads and writes that meet plain RAM directly against the same calls on a
// DOS that copies every transfer through its own buffer: the same results,
// positions, memory and files, over both stores, for blocks in plain RAM,
// touching and crossing the plane windows and the end of the address space,
// short reads, reads past the end and refused calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos_files_fixture.h"

namespace dos_test {
namespace {

using pc98::GraphicsVram;
using pc98::Memory;
using pc98::Regs;

constexpr uint32_t kFileBytes = 70000;

// A file of bytes that differ from their neighbours and from the memory's fill.
std::string file_bytes() {
    std::string s(kFileBytes, '\0');
    for (uint32_t i = 0; i < kFileBytes; ++i) s[i] = char(i * 7 + (i >> 8) + 1);
    return s;
}

struct Transfer {
    const char* what;
    uint16_t seg, off, count;
    uint32_t position;       // where the file is read from before the call
    uint8_t access = 0;      // how the file is opened for a read: 0 read, 1 write only
    bool own_handle = true;  // false: a handle that is not open
};

const Transfer kTransfers[] = {
    {"plain RAM", 0x2000, 0x0000, 1024, 0},
    {"a whole segment's worth", 0x3000, 0x0001, 0xFFFF, 17},
    {"ending where plane 0's window starts", 0xA000, 0x7F00, 0x100, 5},
    {"into plane 0's window", 0xA7F0, 0x0000, 0x200, 0},
    {"inside plane 1's window", 0xB000, 0x0010, 0x100, 0},
    {"out of plane 2's window", 0xBFF0, 0x0000, 0x200, 0},
    {"over all of plane 3's window", 0xDFF0, 0x0000, 0xFFFF, 3},
    {"starting where plane 3's window ends", 0xE800, 0x0000, 0x400, 0},
    {"up to the end of the address space", 0xFFC0, 0x0000, 0x400, 0},
    {"across the end of the address space", 0xFFF0, 0xFF00, 0x200, 0},
    {"short at the end of the file", 0x2000, 0x0000, 1000, kFileBytes - 100},
    {"past the end of the file", 0x2000, 0x0000, 1000, kFileBytes + 10},
    {"of nothing", 0x2000, 0x0000, 0, 0},
    {"on a write-only handle", 0x2000, 0x0000, 100, 0, 1},
    {"on a handle not open", 0x2000, 0x0000, 100, 0, 0, false},
};

struct Outcome {
    uint16_t ax;
    bool carry;
    uint32_t position;
};

bool operator==(const Outcome& a, const Outcome& b) {
    return a.ax == b.ax && a.carry == b.carry && a.position == b.position;
}

class DosTransfers : public ::testing::TestWithParam<Store> {
protected:
    std::unique_ptr<TestFiles> files = make_files(GetParam());

    static pc98::DosMachineConfig config(TestFiles& on, bool buffered) {
        pc98::DosMachineConfig c;
        c.program_path = kShownProgram;
        c.file_store = on.store();
        c.buffered_transfers = buffered;
        return c;
    }

    // The whole of memory, RAM and both pages of graphics VRAM.
    static std::vector<uint8_t> everything(pc98::Machine& m) {
        std::vector<uint8_t> all(m.memory().ram(0), m.memory().ram(0) + Memory::kSize);
        for (int page = 0; page < GraphicsVram::kPages; ++page)
            for (int p = 0; p < GraphicsVram::kPlanes; ++p) {
                const uint8_t* plane = m.vram().plane(page, p);
                all.insert(all.end(), plane, plane + GraphicsVram::kPlaneBytes);
            }
        return all;
    }

    // The block's neighbourhood filled, so that bytes written past it show.
    static void fill_around(pc98::Machine& m, const Transfer& t) {
        const uint32_t lin = pc98::linear(t.seg, t.off);
        for (uint32_t i = 0; i < uint32_t(t.count) + 64; ++i)
            m.memory().write8((lin - 32 + i) & (Memory::kSize - 1), uint8_t(0xA5 ^ i));
    }

    // Function `ax` (3Fh read, 40h write) on handle h and the block.
    static Regs call_regs(uint16_t ax, uint16_t h, const Transfer& t) {
        Regs r;
        r.ax = ax;
        r.bx = h;
        r.cx = t.count;
        r.ds = t.seg;
        r.dx = t.off;
        return r;
    }

    static Outcome read(pc98::Machine& m, const Transfer& t) {
        fill_around(m, t);
        uint16_t h = 20;
        if (t.own_handle) h = open_name(m, "source.dat", uint16_t(0x3D00 | t.access)).ax;
        FileCalls calls(m);
        if (t.own_handle) calls.seek(h, 0, int32_t(t.position));
        Regs r = call_regs(0x3F00, h, t);
        m.int86(0x21, r);
        const uint32_t position = t.own_handle ? calls.seek(h, 1, 0) : 0;
        return Outcome{r.ax, r.carry, position};
    }

    // Writes the block to a new file `name`, which leaves memory as it was.
    static Outcome write(pc98::Machine& m, const Transfer& t, const std::string& name) {
        FileCalls calls(m);
        const uint16_t h = calls.create(name);
        Regs r = call_regs(0x4000, h, t);
        const std::vector<uint8_t> before = everything(m);
        m.int86(0x21, r);
        EXPECT_TRUE(everything(m) == before) << "the write changed memory";
        const uint32_t position = calls.seek(h, 1, 0);
        calls.close(h);
        return Outcome{r.ax, r.carry, position};
    }
};

INSTANTIATE_TEST_SUITE_P(Stores, DosTransfers, ::testing::Values(Store::Host, Store::Memory), store_param_name);

TEST_P(DosTransfers, ReadsEqualTheBufferedReads) {
    files->put("source.dat", file_bytes());
    pc98::DosMachine direct(config(*files, false));
    pc98::DosMachine buffered(config(*files, true));
    for (const Transfer& t : kTransfers) {
        SCOPED_TRACE(t.what);
        const Outcome want = read(buffered, t);
        EXPECT_TRUE(read(direct, t) == want) << want.ax << " bytes, carry " << want.carry << ", at " << want.position;
        EXPECT_TRUE(everything(direct) == everything(buffered));
    }
}

TEST_P(DosTransfers, WritesEqualTheBufferedWrites) {
    pc98::DosMachine direct(config(*files, false));
    pc98::DosMachine buffered(config(*files, true));
    for (const Transfer& t : kTransfers) {
        if (!t.own_handle || t.access != 0) continue;  // the refusals are the reads'
        SCOPED_TRACE(t.what);
        // Different bytes in each block, the same in both machines.
        const std::string bytes = file_bytes();
        for (pc98::Machine* m : {&direct, &buffered})
            m->memory().write_block(pc98::linear(t.seg, t.off), reinterpret_cast<const uint8_t*>(bytes.data()),
                                    t.count);
        const Outcome want = write(buffered, t, "buffered.dat");
        EXPECT_TRUE(write(direct, t, "direct.dat") == want) << want.ax << " bytes";
        EXPECT_EQ(files->held("direct.dat"), files->held("buffered.dat"));
        EXPECT_EQ(files->held("direct.dat").size(), t.count);
    }
}

// Where a name lies: plain RAM, ending just before plane 0's window (the
// longest path from there reaches into it), in a window, across the end of
// the address space, and with no end within the longest path.
TEST_P(DosTransfers, PathsEqualTheBufferedPaths) {
    files->put("source.dat", file_bytes());
    pc98::DosMachine direct(config(*files, false));
    pc98::DosMachine buffered(config(*files, true));
    const struct {
        const char* what;
        uint32_t at;
        std::string name;
    } names[] = {
        {"plain RAM", 0x20000, "source.dat"},
        {"missing, in plain RAM", 0x20000, "other.dat"},
        {"before plane 0's window", 0xA8000 - 11, "source.dat"},
        {"in plane 1's window", 0xB0010, "source.dat"},
        {"across the end", Memory::kSize - 4, "source.dat"},
        {"without an end", 0x30000, std::string(5000, 'a')},
        {"with folders", 0x20000, "A:\\GAMES\\SOURCE.DAT"},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.what);
        Outcome got[2];
        int i = 0;
        for (pc98::Machine* m : {&buffered, &direct}) {
            const std::string z = n.name + '\0';
            for (size_t k = 0; k < z.size(); ++k)
                m->memory().write8(uint32_t(n.at + k) & (Memory::kSize - 1), uint8_t(z[k]));
            Regs r;
            r.ax = 0x3D00;
            r.ds = uint16_t(n.at >> 4);
            r.dx = uint16_t(n.at & 15);
            m->int86(0x21, r);
            got[i++] = Outcome{r.ax, r.carry, 0};
            if (!r.carry) FileCalls(*m).close(r.ax);
        }
        EXPECT_TRUE(got[0] == got[1]) << got[0].ax << ", carry " << got[0].carry;
    }
}

}  // namespace
}  // namespace dos_test
