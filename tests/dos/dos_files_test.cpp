// The DOS file functions, the same over both file stores: handles,
// positions, reads and writes, names, the program's image, renames and
// deletes, the change hook and the failure reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos_files_fixture.h"

namespace {

using namespace dos_test;
using pc98::DosError;
using pc98::Regs;

INSTANTIATE_TEST_SUITE_P(Stores, DosFilesOnBoth, ::testing::Values(Store::Host, Store::Memory), store_param_name);

TEST_P(DosFilesOnBoth, CreateWriteReopenReadAndSeek) {
    const uint16_t h = calls.create("race.dat");
    EXPECT_EQ(h, 5);  // 0-4 are the standard devices
    const Regs w = calls.write(h, "0123456789");
    EXPECT_FALSE(w.carry);
    EXPECT_EQ(w.ax, 10);
    EXPECT_FALSE(calls.close(h).carry);
    EXPECT_EQ(files.held("race.dat"), "0123456789");

    const uint16_t r = calls.open("race.dat");
    EXPECT_EQ(calls.read(r, 4), "0123");
    struct Step {
        uint8_t method;
        int32_t offset;
        uint32_t position;
        const char* next_two;
    };
    const Step steps[] = {
        {2, 0, 10, ""}, {2, -3, 7, "78"}, {1, -5, 4, "45"}, {1, 2, 8, "89"}, {0, 1, 1, "12"}, {0, 20, 20, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(calls.seek(r, s.method, s.offset), s.position) << int(s.method) << " " << s.offset;
        EXPECT_EQ(calls.read(r, 2), s.next_two);
    }
    EXPECT_EQ(calls.read(r, 100), "");
    calls.close(r);
}

TEST_P(DosFilesOnBoth, ShortReadAtEndAndWriteOfNothingTruncates) {
    files.put("book.dat", std::string(2500, 'x'));
    const uint16_t h = calls.open("book.dat", 2);
    EXPECT_EQ(calls.read(h, 3000).size(), 2500u);
    EXPECT_EQ(calls.read(h, 10).size(), 0u);
    calls.seek(h, 0, 100);
    EXPECT_FALSE(calls.write(h, "").carry);
    calls.close(h);
    EXPECT_EQ(files.held("book.dat").size(), 100u);
}

// Writing at a position, the size, a read-only handle, a create that empties,
// a cut at the position, the time stamp and the end-of-file test.
TEST_P(DosFilesOnBoth, HandlesReadWriteSeekCutAndStamp) {
    files.put("a.bin", "0123456789");
    const uint16_t h = calls.open("a.bin", 2);
    EXPECT_EQ(calls.read(h, 4), "0123");
    EXPECT_EQ(calls.write(h, "xy").ax, 2);
    EXPECT_EQ(calls.seek(h, 2, 0), 10u);
    EXPECT_EQ(calls.seek(h, 0, 9), 9u);
    EXPECT_EQ(calls.write(h, "ZZ").ax, 2);
    calls.close(h);
    EXPECT_EQ(files.held("a.bin"), "0123xy678ZZ");

    const uint16_t ro = calls.open("a.bin", 0);
    const Regs w = calls.write(ro, "no");
    EXPECT_TRUE(w.carry);
    EXPECT_EQ(w.ax, DosError::kAccessDenied);
    calls.close(ro);
    const uint16_t c = calls.create("A.BIN");
    EXPECT_EQ(calls.write(c, "new").ax, 3);
    calls.close(c);
    EXPECT_EQ(files.held("a.bin"), "new");

    const uint16_t rw = calls.open("a.bin", 2);
    calls.seek(rw, 0, 1);
    EXPECT_EQ(calls.write(rw, "").ax, 0);
    const uint16_t time = uint16_t((13 << 11) | (45 << 5) | (30 / 2));
    const uint16_t date = uint16_t(((1994 - 1980) << 9) | (7 << 5) | 21);
    EXPECT_FALSE(dos(m, 0x5701, rw, time, date).carry);
    const Regs got = dos(m, 0x5700, rw);
    EXPECT_FALSE(got.carry);
    EXPECT_EQ(got.cx, time);
    EXPECT_EQ(got.dx, date);
    EXPECT_EQ(dos(m, 0x4406, rw).al(), 0x00);  // at the end
    calls.seek(rw, 0, 0);
    EXPECT_EQ(dos(m, 0x4406, rw).al(), 0xFF);
    EXPECT_FALSE(dos(m, 0x5C00, rw).carry);  // lock
    EXPECT_FALSE(dos(m, 0x5C01, rw).carry);  // unlock
    calls.close(rw);
    EXPECT_EQ(files.held("a.bin"), "n");
}

TEST_P(DosFilesOnBoth, ErrorCodes) {
    struct Case {
        const char* what;
        uint16_t ax;
        const char* name;
        uint16_t bx;
        uint16_t error;
    };
    const Case cases[] = {
        {"open missing", 0x3D00, "none.dat", 0, 2}, {"open with bad access", 0x3D03, "none.dat", 0, 12},
        {"open with no name", 0x3D00, "A:", 0, 3},  {"delete missing", 0x4100, "none.dat", 0, 2},
        {"close unopened", 0x3E00, "", 9, 6},       {"close out of range", 0x3E00, "", 300, 6},
        {"read unopened", 0x3F00, "", 12, 6},       {"write unopened", 0x4000, "", 12, 6},
        {"seek unopened", 0x4200, "", 12, 6},       {"dup unopened", 0x4500, "", 12, 6},
        {"time of unopened", 0x5700, "", 12, 6},    {"unknown function", 0x7700, "", 0, 1},
    };
    for (const Case& c : cases) {
        put_string(m, kScratch, kNameOff, c.name);
        const Regs r = dos(m, c.ax, c.bx, 0, kNameOff);
        EXPECT_TRUE(r.carry) << c.what;
        EXPECT_EQ(r.ax, c.error) << c.what;
    }
    // A bad seek method on an open file.
    files.put("a.dat", "abc");
    const Regs r = dos(m, 0x4203, calls.open("a.dat"));
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 1);
}

TEST_P(DosFilesOnBoth, HandlesRunOutAtTwenty) {
    files.put("a.dat", "abc");
    for (int h = 5; h < 20; ++h) EXPECT_EQ(calls.open("a.dat"), h);
    const Regs r = open_name(m, "a.dat", 0x3D00);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 4);
    calls.close(7);
    EXPECT_EQ(calls.open("a.dat"), 7);  // the lowest free handle is taken
}

// A file opened after others were closed (their entries kept for reuse)
// starts at its own beginning, and a copy still open keeps its file.
TEST_P(DosFilesOnBoth, AFileOpenedAfterClosesStartsAfresh) {
    files.put("a.dat", "abcdef");
    files.put("b.dat", "uvwxyz");
    const uint16_t a = calls.open("a.dat");
    const Regs copy = dos(m, 0x4500, a);
    EXPECT_EQ(calls.read(a, 2), "ab");
    calls.close(a);
    const uint16_t other = calls.open("b.dat");
    EXPECT_EQ(calls.read(other, 2), "uv");
    calls.close(other);
    const uint16_t b = calls.open("b.dat");
    EXPECT_EQ(calls.seek(b, 1, 0), 0u);
    EXPECT_EQ(calls.read(b, 3), "uvw");
    EXPECT_EQ(calls.read(copy.ax, 2), "cd");
}

TEST_P(DosFilesOnBoth, DuplicatesShareThePosition) {
    files.put("a.dat", "abcdefgh");
    const uint16_t h = calls.open("a.dat");
    const Regs d = dos(m, 0x4500, h);
    ASSERT_FALSE(d.carry);
    EXPECT_EQ(calls.read(h, 3), "abc");
    EXPECT_EQ(calls.read(d.ax, 2), "de");
    calls.close(h);
    EXPECT_EQ(calls.read(d.ax, 2), "fg");  // still open through the copy
    // 46h: handle 9 becomes another name for the copy.
    EXPECT_FALSE(dos(m, 0x4600, d.ax, 9).carry);
    EXPECT_EQ(calls.read(9, 5), "h");
}

TEST_P(DosFilesOnBoth, ReadIntoAPlaneWindowGoesToGraphicsVram) {
    files.put("pic.bin", "\x11\x22\x33\x44");
    Regs r;
    r.ax = 0x3F00;
    r.bx = calls.open("pic.bin");
    r.cx = 4;
    r.ds = 0xB000;  // plane 1
    r.dx = 0x0010;
    m.int86(0x21, r);
    EXPECT_EQ(r.ax, 4);
    const uint8_t* plane = m.vram().plane(0, 1);
    EXPECT_EQ(plane[0x10], 0x11);
    EXPECT_EQ(plane[0x13], 0x44);
}

TEST_P(DosFilesOnBoth, NamesResolveWithDrivesBackslashesAndAnyCase) {
    files.put("data/zoltmap.000", "map");
    files.put("zolt.dat", "book");
    EXPECT_EQ(calls.read(calls.open("ZOLT.DAT"), 10), "book");
    EXPECT_EQ(calls.read(calls.open("A:DATA\\ZoltMap.000"), 10), "map");
    EXPECT_EQ(calls.read(calls.open((files.dir() / "zolt.dat").string()), 10), "book");
}

// A backslash after a lead byte is the trail byte of one character of the
// name; after any other byte it separates folders.
TEST_P(DosFilesOnBoth, ABackslashAfterALeadByteBelongsToTheName) {
    const struct {
        const char* host;  // the file as the store has it
        const char* dos;   // its DOS path
    } cases[] = {
        {"\x81\\", "\x81\\"},  {"\x9F\\", "\x9F\\"},  {"\xE0\\", "\xE0\\"},
        {"\xFC\\", "\xFC\\"},  {"\x80/f", "\x80\\f"}, {"\xA0/f", "\xA0\\f"},
        {"\xDF/f", "\xDF\\f"}, {"\xFD/f", "\xFD\\f"}, {"\xFF/f", "\xFF\\f"},
    };
    for (const auto& c : cases) {
        files.put(c.host, c.dos);
        const Regs r = open_name(m, c.dos, 0x3D00);
        ASSERT_FALSE(r.carry) << std::hex << int(uint8_t(c.dos[0]));
        EXPECT_EQ(calls.read(r.ax, 10), c.dos) << std::hex << int(uint8_t(c.dos[0]));
    }
}

TEST_P(DosFilesOnBoth, TheProgramsShownPathOpensItsImage) {
    files.put(kProgramImage, "image");
    EXPECT_EQ(calls.read(calls.open(kShownProgram), 10), "image");
    EXPECT_EQ(calls.read(calls.open("A:\\nowhere\\games\\zoltrax"), 10), "image");
    // Only the program itself is mapped: its neighbours are looked for where shown.
    EXPECT_TRUE(open_name(m, "/nowhere/games/zolt.dat", 0x3D00).carry);
}

TEST_P(DosFilesOnBoth, DeleteAndRenameIntoPlace) {
    files.put("zolt.dat", "old");
    files.put("zolt.tmp", "new");
    const Regs onto_existing = calls.rename("zolt.tmp", "ZOLT.DAT");
    EXPECT_TRUE(onto_existing.carry);  // DOS does not replace a file by renaming
    EXPECT_EQ(onto_existing.ax, DosError::kAccessDenied);
    EXPECT_EQ(files.held("zolt.dat"), "old");
    EXPECT_EQ(calls.rename("none", "x").ax, DosError::kFileNotFound);

    // A handle open on a deleted file keeps reading it.
    const uint16_t h = calls.open("zolt.dat");
    EXPECT_FALSE(calls.remove("ZOLT.DAT").carry);
    EXPECT_FALSE(files.contains("zolt.dat"));
    EXPECT_EQ(calls.read(h, 10), "old");
    calls.close(h);
    const Regs twice = calls.remove("zolt.dat");
    EXPECT_TRUE(twice.carry);
    EXPECT_EQ(twice.ax, DosError::kFileNotFound);

    EXPECT_FALSE(calls.rename("zolt.tmp", "zolt.dat").carry);
    EXPECT_EQ(files.held("zolt.dat"), "new");
    EXPECT_FALSE(files.contains("zolt.tmp"));
    const Regs again = calls.rename("zolt.tmp", "zolt.dat");  // the source is gone now
    EXPECT_TRUE(again.carry);
    EXPECT_EQ(again.ax, DosError::kFileNotFound);
}

// Create-new makes a file only where no name is taken, and never empties
// one that is there.
TEST_P(DosFilesOnBoth, CreateNewRefusesATakenNameAndLeavesItAlone) {
    files.put("zolt.tmp", "kept");
    const Regs taken = open_name(m, "ZOLT.TMP", 0x5B00);
    EXPECT_TRUE(taken.carry);
    EXPECT_EQ(taken.ax, DosError::kFileExists);
    EXPECT_EQ(files.held("zolt.tmp"), "kept");

    EXPECT_FALSE(calls.remove("zolt.tmp").carry);
    const Regs made = open_name(m, "zolt.tmp", 0x5B00);
    ASSERT_FALSE(made.carry);
    EXPECT_FALSE(calls.write(made.ax, "new").carry);
    EXPECT_FALSE(calls.close(made.ax).carry);
    EXPECT_EQ(files.held("zolt.tmp"), "new");
}

TEST_P(DosFilesOnBoth, WritesToTheConsoleHandleReachTheConsole) {
    std::string out;
    m.dos().console().set_sink([&](std::string_view s) { out += s; });
    const Regs w = calls.write(1, "OK\r\n");
    EXPECT_EQ(w.ax, 4);
    EXPECT_EQ(out, "OK\r\n");
    EXPECT_TRUE(dos(m, 0x4400, 1).dx & 0x80);  // a device
    EXPECT_FALSE(dos(m, 0x4400, calls.create("f.dat")).dx & 0x80);
}

TEST_P(DosFilesOnBoth, EveryFileChangingCallPassesTheHookFirst) {
    std::vector<std::string> changes;
    m.dos().set_change_hook([&](const char* call) { changes.emplace_back(call); });
    files.put("a.dat", "abc");
    const uint16_t h = calls.create("b.dat");
    calls.write(h, "xyz");
    calls.read(calls.open("a.dat"), 3);
    calls.close(h);
    calls.rename("b.dat", "c.dat");
    calls.remove("a.dat");
    calls.open("c.dat", 1);  // opening for writing changes nothing yet
    EXPECT_EQ(changes, (std::vector<std::string>{"create", "write", "rename", "delete"}));
}

// A failed open for reading is kept, not reported (finding nothing is
// usual); a failed write is reported once per open file.
TEST_P(DosFilesOnBoth, FailedOpensAreKeptAndFailedWritesReported) {
    pc98::Dos& dos = m.dos();
    std::vector<std::string> reports;
    dos.set_failure_sink([&](const std::string& s) { reports.push_back(s); });
    EXPECT_TRUE(open_name(m, "none.dat", 0x3D00).carry);
    EXPECT_EQ(dos.last_open_failure(), "cannot open " + files.where("none.dat") + ": No such file or directory");
    files.put("a.dat", "abc");
    const uint16_t h = calls.open("a.dat");
    EXPECT_EQ(dos.last_open_failure(), "");
    EXPECT_EQ(dos.last_opened(), files.where("a.dat"));
    EXPECT_TRUE(reports.empty());

    EXPECT_TRUE(calls.write(h, "no").carry);
    EXPECT_TRUE(calls.write(h, "no").carry);
    EXPECT_EQ(reports, (std::vector<std::string>{"cannot write " + files.where("a.dat") + ": Bad file descriptor"}));
}

}  // namespace
