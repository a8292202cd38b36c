// DOS on a memory store where the store shows through: one folder of names
// without case, and a size limit that acts as a full disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_files_fixture.h"

namespace {

using namespace dos_test;
using pc98::DosError;
using pc98::Regs;

TEST_F(MemoryDosFiles, OpensByNameWithoutCaseOrFolders) {
    files.put("zolt.dat", "records");
    for (const char* name : {"zolt.dat", "ZOLT.DAT", "A:\\GAMES\\Zolt.Dat", "/some/where/zolt.dat"}) {
        const Regs o = open_name(m, name, 0x3D00);
        ASSERT_FALSE(o.carry) << name;
        EXPECT_EQ(calls.read(o.ax, 100), "records") << name;
        EXPECT_FALSE(calls.close(o.ax).carry);
    }
    struct Missing {
        const char* name;
        uint16_t error;
    };
    for (const Missing& c :
         {Missing{"zolt.$$$", DosError::kFileNotFound}, Missing{"A:\\GAMES\\", DosError::kPathNotFound}}) {
        const Regs o = open_name(m, c.name, 0x3D00);
        EXPECT_TRUE(o.carry) << c.name;
        EXPECT_EQ(o.ax, c.error) << c.name;
    }
}

TEST_F(MemoryDosFiles, WritesPastTheLimitActAsAFullDisk) {
    std::vector<std::string> reports;
    m.dos().set_failure_sink([&](const std::string& s) { reports.push_back(s); });
    files.put("big", "");
    const uint16_t h = calls.open("big", 1);
    const uint32_t at = pc98::MemoryFileStore::kSizeLimit - 3;
    EXPECT_EQ(calls.seek(h, 0, int32_t(at)), at);
    const Regs w = calls.write(h, "abcdef");
    EXPECT_FALSE(w.carry);
    EXPECT_EQ(w.ax, 3);
    EXPECT_EQ(calls.write(h, "g").ax, 0);
    calls.close(h);
    EXPECT_EQ(store().contents("big").size(), pc98::MemoryFileStore::kSizeLimit);
    EXPECT_EQ(reports, (std::vector<std::string>{"cannot write big: No space left on device"}));
}

// A deleted file's storage serves the next file made: that file starts
// empty and undated, and a deleted file a handle still holds is not reused.
TEST_F(MemoryDosFiles, AFileMadeWhereOneWasDeletedStartsEmpty) {
    files.put("old.dat", "old bytes");
    const uint16_t dated = calls.open("old.dat", 2);
    EXPECT_FALSE(dos(m, 0x5701, dated, 0x1234, 0x5678).carry);
    calls.close(dated);
    EXPECT_FALSE(calls.remove("old.dat").carry);
    files.put("held.dat", "held");
    const uint16_t held = calls.open("held.dat");
    EXPECT_FALSE(calls.remove("held.dat").carry);

    for (const char* name : {"new.dat", "next.dat"}) {
        const uint16_t h = calls.create(name);
        const Regs stamp = dos(m, 0x5700, h);
        EXPECT_EQ(stamp.cx, 0) << name;
        EXPECT_EQ(stamp.dx, pc98::MemoryFile::kEpochDate) << name;
        EXPECT_EQ(calls.read(h, 20), "") << name;
        EXPECT_FALSE(calls.write(h, "fresh").carry) << name;
        calls.close(h);
        EXPECT_EQ(files.held(name), "fresh") << name;
    }
    EXPECT_EQ(calls.read(held, 20), "held");
    calls.close(held);
}

// Bytes made in place are what the file holds; names of one length, and
// names one inside another, each keep their own file; the bytes stay where
// they are while other files come and go.
TEST_F(MemoryDosFiles, BytesMadeInPlaceAreTheFilesOwn) {
    const char* names[] = {"a.dat", "b.dat", "ab.dat", "a.da", "zoltmap1.000"};
    std::vector<std::vector<uint8_t>*> made;
    for (const char* name : names) {
        std::vector<uint8_t>& b = store().bytes(name);
        b.assign(name, name + std::string(name).size());
        made.push_back(&b);
    }
    files.put("gone.dat", "x");
    EXPECT_FALSE(calls.remove("gone.dat").carry);
    calls.close(calls.create("new.dat"));
    for (size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(&store().bytes(names[i]), made[i]) << names[i];
        const uint16_t h = calls.open(std::string(names[i]).c_str());
        EXPECT_EQ(calls.read(h, 20), names[i]);
        calls.close(h);
    }
    EXPECT_EQ(&store().bytes("ZOLTMAP1.000"), made.back());
}

}  // namespace
