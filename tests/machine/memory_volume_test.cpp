// DOS on a machine given a memory volume: the files the caller puts there
// open, read, write, seek, rename and delete as host files do, names match
// without case or folders, and nothing reaches the host's file system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "dos_helpers.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "machine/memory_volume.h"

namespace {

namespace fs = std::filesystem;
using namespace dos_test;
using pc98::Dos;
using pc98::Regs;

// Runs DOS calls on a machine whose configuration points at an in-memory volume. A test puts files
// straight into the volume, passes names and data to DOS through scratch memory of the machine,
// and checks both the returned registers and what the volume then holds. SetUp makes an empty host
// directory the current one, so a file created there by a relative name would show up in
// TearDown's check.
class VolumeDos : public ::testing::Test {
protected:
    VolumeDos() : m(config(volume)) {}
    void SetUp() override {
        old_cwd_ = fs::current_path();
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir_ = fs::temp_directory_path() / ("a1_volume_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    void TearDown() override {
        // Every operation stayed in memory.
        EXPECT_TRUE(fs::is_empty(dir_));
        // The directory is left before it is removed; otherwise the next SetUp would ask for a
        // current path that no longer exists.
        fs::current_path(old_cwd_);
        fs::remove_all(dir_);
    }
    static pc98::MachineConfig config(pc98::MemoryVolume& v) {
        pc98::MachineConfig c;
        c.memory_volume = &v;
        return c;
    }
    void put(const std::string& name, const std::string& s) {
        volume.put(name, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    std::string held(const std::string& name) const {
        const std::vector<uint8_t> b = volume.contents(name);
        return std::string(b.begin(), b.end());
    }
    // The count goes to DOS as 16 bits, so s must be shorter than 64 KiB. AX returns the bytes
    // written, or the error code when carry is set.
    Regs write(uint16_t h, const std::string& s) {
        put_bytes(m, kScratch, kBufOff, std::vector<uint8_t>(s.begin(), s.end()));
        return dos(m, 0x4000, h, uint16_t(s.size()), kBufOff);
    }
    std::string read(uint16_t h, uint16_t n) {
        const Regs r = dos(m, 0x3F00, h, n, kBufOff);
        EXPECT_FALSE(r.carry);
        // AX is the count really read, which may be less than n: asking for 100 bytes of "records"
        // gives 7.
        const std::vector<uint8_t> b = get_bytes(m, kScratch, kBufOff, r.ax);
        return std::string(b.begin(), b.end());
    }
    Regs rename(const std::string& from, const std::string& to) {
        put_string(m, kScratch, kNameOff, from);
        put_string(m, kScratch, kName2Off, to);
        Regs r;
        r.ax = 0x5600;
        // DOS takes the old name at DS:DX and the new one at ES:DI, so both segments must point at
        // the scratch memory.
        r.ds = r.es = kScratch;
        r.dx = kNameOff;
        r.di = kName2Off;
        return call(m, 0x21, r);
    }

    // The volume must stay declared before the machine: the machine is built with its address, and
    // members are destroyed in reverse order, so the volume outlives it.
    pc98::MemoryVolume volume;
    pc98::Machine m;

private:
    fs::path old_cwd_, dir_;
};

TEST_F(VolumeDos, OpensByNameWithoutCaseOrFolders) {
    put("zolt.dat", "records");
    for (const char* name : {"zolt.dat", "ZOLT.DAT", "A:\\GAMES\\Zolt.Dat", "/some/where/zolt.dat"}) {
        const Regs o = open_name(m, name, 0x3D00);
        ASSERT_FALSE(o.carry) << name;
        EXPECT_EQ(read(o.ax, 100), "records") << name;
        EXPECT_FALSE(dos(m, 0x3E00, o.ax).carry);
    }
    struct Missing {
        const char* name;
        uint16_t error;
    };
    // A name that ends in a backslash leaves no file name to look up, which is a path error and
    // not a missing file.
    for (const Missing& c : {Missing{"zolt.$$$", Dos::kFileNotFound}, Missing{"A:\\GAMES\\", Dos::kPathNotFound}}) {
        const Regs o = open_name(m, c.name, 0x3D00);
        EXPECT_TRUE(o.carry) << c.name;
        EXPECT_EQ(o.ax, c.error) << c.name;
    }
}

TEST_F(VolumeDos, HandlesReadWriteSeekAndSize) {
    put("a.bin", "0123456789");
    const uint16_t h = open_name(m, "a.bin", 0x3D02).ax;
    EXPECT_EQ(read(h, 4), "0123");
    EXPECT_EQ(write(h, "xy").ax, 2);
    // A seek from the end returns the size. It is still 10, so "xy" replaced the bytes at 4 and 5
    // and inserted nothing.
    const Regs end = dos(m, 0x4202, h);
    EXPECT_EQ(end.ax, 10);
    // Position 9 is the last byte: the first Z replaces the 9 and the second makes the file 11
    // bytes long.
    EXPECT_FALSE(dos(m, 0x4200, h, 0, 9).carry);
    EXPECT_EQ(write(h, "ZZ").ax, 2);
    EXPECT_FALSE(dos(m, 0x3E00, h).carry);
    EXPECT_EQ(held("a.bin"), "0123xy678ZZ");
    // A read-only handle does not write; a created file starts empty.
    const uint16_t ro = open_name(m, "a.bin", 0x3D00).ax;
    const Regs w = write(ro, "no");
    EXPECT_TRUE(w.carry);
    EXPECT_EQ(w.ax, Dos::kAccessDenied);
    dos(m, 0x3E00, ro);
    const Regs c = open_name(m, "A.BIN", 0x3C00);
    ASSERT_FALSE(c.carry);
    EXPECT_EQ(write(c.ax, "new").ax, 3);
    dos(m, 0x3E00, c.ax);
    EXPECT_EQ(held("a.bin"), "new");
    // A write of nothing cuts the file at the position; the time stamp is kept.
    const uint16_t rw = open_name(m, "a.bin", 0x3D02).ax;
    EXPECT_FALSE(dos(m, 0x4200, rw, 0, 1).carry);
    // The file holds "new" and the position is 1, so only "n" is left, and the handle now stands
    // at the end of the file.
    EXPECT_EQ(write(rw, "").ax, 0);
    const Regs stamp = dos(m, 0x5701, rw, 0x6000, 0x5A21);
    EXPECT_FALSE(stamp.carry);
    const Regs got = dos(m, 0x5700, rw);
    EXPECT_EQ(got.cx, 0x6000);
    EXPECT_EQ(got.dx, 0x5A21);
    const Regs ready = dos(m, 0x4406, rw);
    EXPECT_EQ(ready.al(), 0x00);  // at the end
    dos(m, 0x3E00, rw);
    EXPECT_EQ(held("a.bin"), "n");
}

TEST_F(VolumeDos, WritesPastTheLimitActAsAFullDisk) {
    put("big", "");
    const uint16_t h = open_name(m, "big", 0x3D01).ax;
    // The seek goes far past the end of the empty file, with the high word of the offset in CX and
    // the low word in DX. Of the six bytes written next only three fit. DOS reports a full disk by
    // a short count with carry clear, not by an error.
    const uint32_t at = pc98::MemoryHandle::kSizeLimit - 3;
    EXPECT_FALSE(dos(m, 0x4200, h, uint16_t(at >> 16), uint16_t(at)).carry);
    const Regs w = write(h, "abcdef");
    EXPECT_FALSE(w.carry);
    EXPECT_EQ(w.ax, 3);
    EXPECT_EQ(write(h, "g").ax, 0);
    dos(m, 0x3E00, h);
    EXPECT_EQ(volume.contents("big").size(), pc98::MemoryHandle::kSizeLimit);
}

TEST_F(VolumeDos, RenameAndDeleteAsOnDos) {
    put("zolt.dat", "old");
    put("zolt.tmp", "new");
    EXPECT_EQ(rename("zolt.tmp", "ZOLT.DAT").ax, Dos::kAccessDenied);  // an existing target stays
    EXPECT_EQ(rename("none", "x").ax, Dos::kFileNotFound);
    // A handle open on a deleted file keeps reading it.
    const uint16_t h = open_name(m, "zolt.dat", 0x3D00).ax;
    put_string(m, kScratch, kNameOff, "zolt.dat");
    EXPECT_FALSE(dos(m, 0x4100, 0, 0, kNameOff).carry);
    EXPECT_FALSE(volume.contains("zolt.dat"));
    EXPECT_EQ(read(h, 10), "old");
    dos(m, 0x3E00, h);
    const Regs again = dos(m, 0x4100, 0, 0, kNameOff);
    EXPECT_TRUE(again.carry);
    EXPECT_EQ(again.ax, Dos::kFileNotFound);
    // The rename that was refused above succeeds now that the old file is deleted.
    EXPECT_FALSE(rename("zolt.tmp", "zolt.dat").carry);
    EXPECT_FALSE(volume.contains("zolt.tmp"));
    EXPECT_EQ(held("zolt.dat"), "new");
}

}  // namespace
