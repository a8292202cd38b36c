/*
 * Drives the DOS file functions through interrupt 21h and checks the registers they return against
 * the real files in a scratch directory. Names and data are first put into the scratch segment of
 * the machine's memory, the call is made with their offsets, and the carry flag then tells whether
 * AX holds a result or an error code. The fixture's wrappers expect success, so tests of failing
 * calls use the raw register helpers instead. The later tests also watch the sinks and the hook
 * through which the DOS layer reports console output, failures and changes to files.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>

#include "dos_helpers.h"
#include "machine/dos.h"
#include "machine/machine.h"
#include "support/scratch_dir.h"
#include "support/test_name.h"

namespace {

namespace fs = std::filesystem;
using namespace dos_test;
using pc98::Regs;

// Runs each test in a fresh directory of its own, as the current directory.
class DosFiles : public ::testing::Test {
protected:
    static std::string slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

    // Returns the new handle. The carry check does not stop the test, so after a failure the value
    // returned is the error code.
    uint16_t create(const std::string& name) {
        Regs r = open_name(m, name, 0x3C00);
        EXPECT_FALSE(r.carry) << name;
        return r.ax;
    }
    // `mode` goes into AL as the access code: 0 reads, 1 writes, 2 does both.
    uint16_t open(const std::string& name, uint8_t mode = 0) {
        Regs r = open_name(m, name, uint16_t(0x3D00 | mode));
        EXPECT_FALSE(r.carry) << name << " error " << r.ax;
        return r.ax;
    }
    // The length travels in the 16-bit CX, so `s` must stay below 64 KB. An empty string is a
    // request of its own: it cuts the file off at the current position.
    Regs write(uint16_t h, const std::string& s) {
        put_bytes(m, kScratch, kBufOff, std::vector<uint8_t>(s.begin(), s.end()));
        return dos(m, 0x4000, h, uint16_t(s.size()), kBufOff);
    }
    // Takes AX bytes from the buffer, not `n`, so a read that meets the end of the file gives a
    // shorter string.
    std::string read(uint16_t h, uint16_t n) {
        Regs r = dos(m, 0x3F00, h, n, kBufOff);
        EXPECT_FALSE(r.carry);
        auto b = get_bytes(m, kScratch, kBufOff, r.ax);
        return std::string(b.begin(), b.end());
    }
    // DOS function 56h: rename `from` to `to`.
    Regs rename(const std::string& from, const std::string& to) {
        // The two names need separate slots, as DOS reads the old one from DS:DX and the new one
        // from ES:DI. The registers are filled by hand because dos() has no parameter for DI.
        put_string(m, kScratch, kNameOff, from);
        put_string(m, kScratch, kName2Off, to);
        Regs r;
        r.ax = 0x5600;
        r.ds = r.es = kScratch;
        r.dx = kNameOff;
        r.di = kName2Off;
        m.int86(0x21, r);
        return r;
    }
    // The signed offset is split over CX:DX and the new position comes back in DX:AX. An offset of
    // -3 becomes FFFFFFFDh, so CX is FFFFh and DX is FFFDh.
    uint32_t seek(uint16_t h, uint8_t method, int32_t offset) {
        const uint32_t o = uint32_t(offset);
        Regs r = dos(m, uint16_t(0x4200 | method), h, uint16_t(o >> 16), uint16_t(o));
        EXPECT_FALSE(r.carry);
        return (uint32_t(r.dx) << 16) | r.ax;
    }

    // The program is shown living in a folder that does not exist; its file
    // is "program.img" in the test's directory.
    static pc98::MachineConfig shown_elsewhere() {
        pc98::MachineConfig c;
        c.program_path = "/nowhere/games/zoltrax";
        c.program_image = "program.img";
        return c;
    }

    // Members are built in this order, so the machine gets the relative name "program.img" before
    // the scratch directory becomes current. The name has to be resolved when the file is opened.
    pc98::Machine m{shown_elsewhere()};
    const test_support::ScratchCurrentDir dir_{"dos_" + test_support::current_test_name()};
};

TEST_F(DosFiles, CreateWriteReopenReadAndSeek) {
    const uint16_t h = create("race.dat");
    EXPECT_EQ(h, 5);  // 0-4 are the standard devices
    Regs w = write(h, "0123456789");
    EXPECT_FALSE(w.carry);
    EXPECT_EQ(w.ax, 10);
    EXPECT_FALSE(dos(m, 0x3E00, h).carry);
    EXPECT_EQ(slurp("race.dat"), "0123456789");

    const uint16_t r = open("race.dat");
    EXPECT_EQ(read(r, 4), "0123");
    struct Step {
        uint8_t method;
        int32_t offset;
        uint32_t position;
        const char* next_two;
    };
    // Method 0 counts from the start, 1 from the current position, 2 from the end. The rows depend
    // on their order, since the two-byte read after each seek moves the position: -3 from the end
    // gives 7, reading "78" leaves 9, and -5 from there gives 4. The last row seeks past the end,
    // which succeeds but reads nothing.
    const Step steps[] = {
        {2, 0, 10, ""}, {2, -3, 7, "78"}, {1, -5, 4, "45"}, {1, 2, 8, "89"}, {0, 1, 1, "12"}, {0, 20, 20, ""},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(seek(r, s.method, s.offset), s.position) << int(s.method) << " " << s.offset;
        EXPECT_EQ(read(r, 2), s.next_two);
    }
    EXPECT_EQ(read(r, 100), "");
    dos(m, 0x3E00, r);
}

TEST_F(DosFiles, ShortReadAtEndAndWriteOfNothingTruncates) {
    spit("book.dat", std::string(2500, 'x'));
    const uint16_t h = open("book.dat", 2);
    EXPECT_EQ(read(h, 3000).size(), 2500u);
    EXPECT_EQ(read(h, 10).size(), 0u);
    seek(h, 0, 100);
    // A write of zero bytes sets the file's length to the current position, here cutting 2500
    // bytes down to 100.
    Regs t = write(h, "");
    EXPECT_FALSE(t.carry);
    dos(m, 0x3E00, h);
    EXPECT_EQ(fs::file_size("book.dat"), 100u);
}

TEST_F(DosFiles, ErrorCodes) {
    fs::create_directory("sub");
    struct Case {
        const char* what;
        uint16_t ax;
        const char* name;
        uint16_t bx;
        uint16_t error;
    };
    // The bad access code is tried on a directory, which by itself would give error 5, so the
    // expected 12 also fixes that the access code is checked first.
    const Case cases[] = {
        {"open missing", 0x3D00, "none.dat", 0, 2},
        {"open in missing directory", 0x3D00, "nodir/none.dat", 0, 3},
        {"open a directory", 0x3D00, "sub", 0, 5},
        {"open with bad access", 0x3D03, "sub", 0, 12},
        {"create in missing directory", 0x3C00, "nodir\\x.dat", 0, 3},
        {"delete missing", 0x4100, "none.dat", 0, 2},
        {"close unopened", 0x3E00, "", 9, 6},
        {"close out of range", 0x3E00, "", 300, 6},
        {"read unopened", 0x3F00, "", 12, 6},
        {"write unopened", 0x4000, "", 12, 6},
        {"seek unopened", 0x4200, "", 12, 6},
        {"dup unopened", 0x4500, "", 12, 6},
        {"time of unopened", 0x5700, "", 12, 6},
        {"unknown function", 0x7700, "", 0, 1},
    };
    for (const Case& c : cases) {
        put_string(m, kScratch, kNameOff, c.name);
        // One call shape serves all rows: BX carries the handle for the handle functions and DX
        // points at the name for the others.
        Regs r = dos(m, c.ax, c.bx, 0, kNameOff);
        EXPECT_TRUE(r.carry) << c.what;
        EXPECT_EQ(r.ax, c.error) << c.what;
    }
    // A bad seek method on an open file.
    spit("a.dat", "abc");
    const uint16_t h = open("a.dat");
    Regs r = dos(m, 0x4203, h);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 1);
}

TEST_F(DosFiles, HandlesRunOutAtTwenty) {
    spit("a.dat", "abc");
    // Handles 0 to 4 are taken by the devices, so the fifteen opens give 5 to 19 and the sixteenth
    // fails with error 4.
    for (int h = 5; h < 20; ++h) EXPECT_EQ(open("a.dat"), h);
    Regs r = open_name(m, "a.dat", 0x3D00);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 4);
    dos(m, 0x3E00, 7);
    EXPECT_EQ(open("a.dat"), 7);  // the lowest free handle is taken
}

TEST_F(DosFiles, DuplicatesShareThePosition) {
    spit("a.dat", "abcdefgh");
    const uint16_t h = open("a.dat");
    Regs d = dos(m, 0x4500, h);
    ASSERT_FALSE(d.carry);
    EXPECT_EQ(read(h, 3), "abc");
    EXPECT_EQ(read(d.ax, 2), "de");
    dos(m, 0x3E00, h);
    EXPECT_EQ(read(d.ax, 2), "fg");  // still open through the copy
    // 46h: handle 9 becomes another name for the copy.
    EXPECT_FALSE(dos(m, 0x4600, d.ax, 9).carry);
    // The copies have read seven of the eight bytes between them, so a request for five returns
    // just the "h".
    EXPECT_EQ(read(9, 5), "h");
}

TEST_F(DosFiles, DateAndTimeRoundTrip) {
    const uint16_t h = create("t.dat");
    // DOS packs the time as hours, minutes and halved seconds: 13:45:30 is 6DAFh. The date counts
    // its years from 1980, so 21 July 1994 is 1CF5h. Odd seconds cannot be stored, hence the even
    // 30.
    const uint16_t time = uint16_t((13 << 11) | (45 << 5) | (30 / 2));
    const uint16_t date = uint16_t(((1994 - 1980) << 9) | (7 << 5) | 21);
    EXPECT_FALSE(dos(m, 0x5701, h, time, date).carry);
    Regs g = dos(m, 0x5700, h);
    EXPECT_FALSE(g.carry);
    EXPECT_EQ(g.cx, time);
    EXPECT_EQ(g.dx, date);
    EXPECT_FALSE(dos(m, 0x5C00, h).carry);  // lock
    EXPECT_FALSE(dos(m, 0x5C01, h).carry);  // unlock
}

TEST_F(DosFiles, ReadIntoAPlaneWindowGoesToGraphicsVram) {
    spit("pic.bin", "\x11\x22\x33\x44");
    const uint16_t h = open("pic.bin");
    Regs r;
    r.ax = 0x3F00;
    r.bx = h;
    r.cx = 4;
    // The registers are set by hand because dos() would point DS at the scratch segment.
    r.ds = 0xB000;  // plane 1
    r.dx = 0x0010;
    m.int86(0x21, r);
    EXPECT_EQ(r.ax, 4);
    const uint8_t* plane = m.vram().plane(0, 1);
    EXPECT_EQ(plane[0x10], 0x11);
    EXPECT_EQ(plane[0x13], 0x44);
}

TEST_F(DosFiles, NamesResolveWithDrivesBackslashesAndAnyCase) {
    fs::create_directory("data");
    spit("data/zoltmap.000", "map");
    spit("zolt.dat", "book");
    // The name differs in case from the host's file, so on a case-sensitive file system the lookup
    // has to match it regardless of case.
    EXPECT_EQ(read(open("ZOLT.DAT"), 10), "book");
    EXPECT_EQ(read(open("A:DATA\\ZoltMap.000"), 10), "map");
    EXPECT_EQ(read(open((dir_ / "zolt.dat").string()), 10), "book");
}

// A backslash after a lead byte is the trail byte of one character of the
// name; after any other byte it separates folders.
TEST_F(DosFiles, ABackslashAfterALeadByteBelongsToTheName) {
    const struct {
        const char* host;  // the file as the host has it
        const char* dos;   // its DOS path
    } cases[] = {
        {"\x81\\", "\x81\\"},  {"\x9F\\", "\x9F\\"},  {"\xE0\\", "\xE0\\"},
        {"\xFC\\", "\xFC\\"},  {"\x80/f", "\x80\\f"}, {"\xA0/f", "\xA0\\f"},
        {"\xDF/f", "\xDF\\f"}, {"\xFD/f", "\xFD\\f"}, {"\xFF/f", "\xFF\\f"},
    };
    // The lead bytes of Shift-JIS are 81h-9Fh and E0h-FCh. The first four rows are the ends of
    // those ranges, where the backslash stays in the file name; the other five lie just outside
    // them, where the byte alone is a folder holding "f".
    for (const auto& c : cases) {
        const fs::path host(c.host);
        // On a POSIX host the backslash is an ordinary character, so a folder is made just for the
        // rows written with a slash.
        if (host.has_parent_path()) fs::create_directory(host.parent_path());
        spit(host, "name");
        Regs r = open_name(m, c.dos, 0x3D00);
        ASSERT_FALSE(r.carry) << std::hex << int(uint8_t(c.dos[0]));
        EXPECT_EQ(read(r.ax, 10), "name") << std::hex << int(uint8_t(c.dos[0]));
    }
}

TEST_F(DosFiles, TheProgramsShownPathOpensItsImage) {
    spit("program.img", "image");
    EXPECT_EQ(read(open("/nowhere/games/zoltrax"), 10), "image");
    EXPECT_EQ(read(open("A:\\nowhere\\games\\zoltrax"), 10), "image");
    // Only the program itself is mapped: its neighbours are looked for where shown.
    EXPECT_TRUE(open_name(m, "/nowhere/games/zolt.dat", 0x3D00).carry);
}

TEST_F(DosFiles, DeleteAndRenameIntoPlace) {
    spit("zolt.dat", "old");
    spit("zolt.tmp", "new");
    const Regs onto_existing = rename("zolt.tmp", "zolt.dat");
    EXPECT_TRUE(onto_existing.carry);  // DOS does not replace a file by renaming
    EXPECT_EQ(onto_existing.ax, 5);
    EXPECT_EQ(slurp("zolt.dat"), "old");

    // The delete is given the name in upper case and must remove the lower-case file. With the
    // target gone, the same rename that failed above succeeds.
    put_string(m, kScratch, kName2Off + 0x100, "ZOLT.DAT");
    EXPECT_FALSE(dos(m, 0x4100, 0, 0, kName2Off + 0x100).carry);
    EXPECT_FALSE(fs::exists("zolt.dat"));
    const Regs into_place = rename("zolt.tmp", "zolt.dat");
    EXPECT_FALSE(into_place.carry);
    EXPECT_EQ(slurp("zolt.dat"), "new");
    EXPECT_FALSE(fs::exists("zolt.tmp"));
    const Regs again = rename("zolt.tmp", "zolt.dat");  // the source is gone now
    EXPECT_TRUE(again.carry);
    EXPECT_EQ(again.ax, 2);
}

TEST_F(DosFiles, WritesToTheConsoleHandleReachTheConsole) {
    std::string out;
    // Appends, so the check holds however many pieces the text arrives in.
    m.dos().set_console_sink([&](std::string_view s) { out += s; });
    Regs w = write(1, "OK\r\n");
    EXPECT_EQ(w.ax, 4);
    EXPECT_EQ(out, "OK\r\n");
    Regs info = dos(m, 0x4400, 1);
    EXPECT_TRUE(info.dx & 0x80);  // a device
    Regs finfo = dos(m, 0x4400, create("f.dat"));
    EXPECT_FALSE(finfo.dx & 0x80);
}

TEST_F(DosFiles, ANamedPipeOrDeviceOpensAsMissingWithoutWaiting) {
    ASSERT_EQ(::mkfifo("zolt.dat", 0644), 0);
    // Run on a thread so that an open that waits for a writer fails the test
    // instead of hanging it; the stray open is then ended by writing once.
    auto opened = std::async(std::launch::async, [&] { return open_name(m, "zolt.dat", 0x3D00); });
    const bool waited = opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    if (waited) {
        // Opening the pipe for writing releases a reader blocked in its own open. Without this,
        // get() below would wait for good.
        const int fd = ::open("zolt.dat", O_WRONLY);
        if (fd >= 0) ::close(fd);
    }
    // Joins the thread before the assertion can leave the test and before the machine is used
    // again here.
    const Regs r = opened.get();
    ASSERT_FALSE(waited) << "open of a named pipe waited for a writer";
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 2);
    const Regs device = open_name(m, "/dev/null", 0x3D00);
    EXPECT_TRUE(device.carry);
    EXPECT_EQ(device.ax, 2);
    // A regular file opened after them reads as usual: no flag is left behind.
    spit("a.dat", "abc");
    EXPECT_EQ(read(open("a.dat"), 3), "abc");
}

TEST_F(DosFiles, FailuresAreReportedWithTheFileAndTheReason) {
    std::vector<std::string> reports;
    m.dos().set_failure_sink([&](const std::string& s) { reports.push_back(s); });
    fs::create_directory("sub");
    EXPECT_TRUE(open_name(m, "sub", 0x3C00).carry);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "cannot write " + (dir_ / "sub").string() + ": Is a directory");

    // A file-size limit makes the write short: reported, and no signal ends the process.
    const pid_t child = ::fork();
    // The size limit holds for a whole process, so it is set in a child and the parent's later
    // writes are unaffected.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3000, 3000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string said;
        m.dos().set_failure_sink([&](const std::string& s) { said = s; });
        const uint16_t h = create("big.dat");
        // 3000 of the 4000 bytes fit under the limit. The call still succeeds, with AX giving the
        // short count, and the reason reaches the failure sink.
        const Regs w = write(h, std::string(4000, 'x'));
        const bool ok =
            !w.carry && w.ax == 3000 && said == "cannot write " + (dir_ / "big.dat").string() + ": File too large";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status alone carries the child's verdict: a failed EXPECT in there is recorded in
    // the child's copy of the test's state.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // A failed open for reading is kept, not reported: finding nothing is usual.
    EXPECT_TRUE(open_name(m, "none.dat", 0x3D00).carry);
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(m.dos().last_open_failure(),
              "cannot open " + (dir_ / "none.dat").string() + ": No such file or directory");
    spit("a.dat", "abc");
    // A successful open clears the failure kept from the one before and records the full host path
    // of the file.
    open("a.dat");
    EXPECT_EQ(m.dos().last_open_failure(), "");
    EXPECT_EQ(m.dos().last_opened(), (dir_ / "a.dat").string());
}

TEST_F(DosFiles, EveryFileChangingCallPassesTheHookFirst) {
    std::vector<std::string> calls;
    m.dos().set_change_hook([&](const char* call) { calls.emplace_back(call); });
    // Written straight to the host, not through DOS, so it adds no call to the list.
    spit("a.dat", "abc");
    const uint16_t h = create("b.dat");
    write(h, "xyz");
    read(open("a.dat"), 3);
    dos(m, 0x3E00, h);
    rename("b.dat", "c.dat");
    put_string(m, kScratch, kNameOff, "a.dat");
    dos(m, 0x4100, 0, 0, kNameOff);
    open("c.dat", 1);  // opening for writing changes nothing yet
    // The reads, the opens and the close leave no entry, and the four changes stand in the order
    // they were made.
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "write", "rename", "delete"}));
}

}  // namespace
