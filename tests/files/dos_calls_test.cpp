/*
 * Exercises the DOS-facing helpers: splitting paths, finding the program's own path, file handles,
 * interrupt vectors and the segment of the program's prefix. Fixture tests run on a machine built
 * from a config, so a test that needs a particular program path hands it up through its fixture's
 * constructor. Test files are written and read on the host side, while the code being checked goes
 * through the sys_ calls. The last test builds its own machines and must call files_reset for
 * each.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/dos_machine.h"
#include "files/files_reset.h"
#include "files/result_codes.h"
#include "support/files_fixture.h"

namespace {

TEST(PathFilePart, FindsTheNameBehindTheLastSeparator) {
    struct Case {
        const char* path;
        // Byte offset of the name; for "dir/" that is 4, the terminator, because nothing follows
        // the separator.
        size_t name_at;
    };
    const Case cases[] = {
        {"C:\\GAMES\\ZOLT.EXE", 9},
        {"ZOLT.EXE", 0},
        {"A:ZOLT.EXE", 2},
        {"/usr/games/zoltrax", 11},
        {"dir/", 4},
        {"", 0},
        // 95 5C is one Shift-JIS character whose second byte is a backslash.
        {"C:\\\x95\x5C\\ZOLT.DAT", 6},
        {"C:\\\x95\x5CZOLT.DAT", 3},
        // Half-width katakana are single bytes; a lead byte at the very end takes no terminator with it.
        {"\xB1\\ZOLT", 2},
        {"AB\\\x81", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_t(path_file_part(c.path) - c.path), c.name_at) << c.path;
        // The same case from a writable buffer, so a plain char pointer is checked as well as a
        // const one.
        char buf[64];
        std::strcpy(buf, c.path);
        EXPECT_EQ(size_t(path_file_part(buf) - buf), c.name_at) << c.path;
    }
}

class ProgramPathTest : public FilesTest {
protected:
    // Static because it runs while the constructor's initialisers are evaluated, before the base
    // and its machine exist.
    static pc98::DosMachineConfig with_path(const std::string& p) {
        pc98::DosMachineConfig c;
        c.program_path = p;
        return c;
    }
    explicit ProgramPathTest(const std::string& p) : FilesTest(with_path(p)) {}
};

// TEST_F builds its fixture without arguments, so each program path needs a class of its own.
class ShortProgramPath : public ProgramPathTest {
protected:
    ShortProgramPath() : ProgramPathTest("A:\\GAMES\\ZOLTRAX.EXE") {}
};

TEST_F(ShortProgramPath, ComesFromTheEnvironmentBlock) {
    char buf[128];
    EXPECT_TRUE(program_path(buf));
    EXPECT_STREQ(buf, "A:\\GAMES\\ZOLTRAX.EXE");
    // Without the count word 1 there is no path.
    const uint16_t env = peekw(sys_psp_segment(), 0x2C);
    // The variables end with two zero bytes. off stops on the first, which puts the count word at
    // off + 2.
    uint16_t off = 0;
    while (peekb(env, off) != 0 || peekb(env, uint16_t(off + 1)) != 0) ++off;
    pokew(env, uint16_t(off + 2), 2);
    std::strcpy(buf, "junk");
    EXPECT_FALSE(program_path(buf));
    EXPECT_STREQ(buf, "");
}

class LongProgramPath : public ProgramPathTest {
protected:
    // 1 + 140 + 8 = 149 characters, more than the test's 128-byte buffer holds.
    LongProgramPath() : ProgramPathTest("/" + std::string(140, 'd') + "/zoltrax") {}
};

TEST_F(LongProgramPath, ThatDoesNotFitIsNotCutShort) {
    char buf[128];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_FALSE(program_path(buf));
    EXPECT_STREQ(buf, "");
}

TEST_F(FilesTest, OpenForReadingGivesAHandleOrMinusTwo) {
    write_host("here.bin", {1, 2, 3});
    const int16_t h = sys_open_read("here.bin");
    // Handles 0 to 4 are DOS's standard devices, so a newly opened file gets 5 or higher.
    EXPECT_GE(h, 5);
    EXPECT_EQ(sys_handle_size(h), 3);
    uint8_t b[4] = {};
    EXPECT_EQ(sys_read(h, b, 4), 3);
    EXPECT_EQ(b[2], 3);
    EXPECT_EQ(sys_close(h), 0);
    EXPECT_EQ(sys_open_read("missing.bin"), ERR_FILE_MISSING);
    EXPECT_EQ(sys_open_read(("/no/such/dir/" + std::string(200, 'n')).c_str()), ERR_FILE_MISSING);
}

TEST_F(FilesTest, HandleSizePutsThePositionBack) {
    write_host("data.bin", counting_bytes(900));
    const int16_t h = sys_open_read("data.bin");
    EXPECT_EQ(sys_seek(h, 321, 0), 321);
    EXPECT_EQ(sys_handle_size(h), 900);
    // Origin 1 with offset 0 moves nothing and reports the position, which must still be 321 after
    // the size was measured.
    EXPECT_EQ(sys_seek(h, 0, 1), 321);
    EXPECT_LT(sys_handle_size(77), 0);
    sys_close(h);
}

TEST_F(FilesTest, CreateRenameAndDelete) {
    // Starts at 1, which neither outcome leaves behind, so the 0 for success has to be written by
    // the call.
    int16_t status = 1;
    const int32_t h = sys_call(0x3C00, "new.bin", 0x20, &status);
    EXPECT_EQ(status, 0);
    ASSERT_GE(h, 5);
    EXPECT_EQ(sys_write(int16_t(h), "abc", 3), 3);
    sys_close(int16_t(h));
    ASSERT_NE(mem_heap_from_dos(), 0);
    EXPECT_EQ(sys_rename("new.bin", "old.bin"), 0);
    EXPECT_EQ(read_host("old.bin"), (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(heap_bottom, heap_start) << "the rename's work area was not given back";
    EXPECT_EQ(sys_delete("old.bin"), 0);
    EXPECT_FALSE(std::filesystem::exists("old.bin"));
    EXPECT_LT(sys_delete("old.bin"), 0);
    sys_call(0x3C00, "/no/such/dir/x", 0x20, &status);
    EXPECT_EQ(status, -1);
}

TEST_F(FilesTest, SwapVectorGivesThePreviousHandler) {
    const FarPtr dos21 = machine_.vector(0x21);
    int calls = 0;
    // The handler refers to a local count. The second swap takes it out of the vector before the
    // test returns.
    const FarPtr mine = register_code([&](Regs&) { ++calls; });
    const FarPtr old = sys_swap_vector(0x0A, mine);
    EXPECT_EQ(machine_.vector(0x0A), mine);
    EXPECT_EQ(sys_swap_vector(0x0A, old), mine);
    EXPECT_EQ(machine_.vector(0x0A), old);
    EXPECT_EQ(machine_.vector(0x21), dos21);
    EXPECT_EQ(calls, 0);
}

TEST_F(FilesTest, BreakIgnoreSwallowsCtrlC) {
    break_ignore();
    Regs r;
    EXPECT_NO_THROW(int86(0x23, r));
}

}  // namespace

// The prefix's segment is asked once per machine: a new machine, whose
// longer program path puts its prefix higher, gets its own after the reset.
TEST(PspSegment, ANewMachineAfterTheResetGivesItsOwn) {
    uint16_t seen[2] = {};
    int i = 0;
    for (const char* path : {"A:\\Z.EXE", "A:\\A_LONGER_FOLDER_NAME\\AND_ANOTHER_ONE\\ZOLTRAX.EXE"}) {
        pc98::DosMachineConfig c;
        c.program_path = path;
        pc98::DosMachine machine(c);
        // Without the reset the second round would still get the first machine's segment.
        files_reset();
        seen[i] = sys_psp_segment();
        EXPECT_EQ(seen[i], machine.dos().psp_segment()) << path;
        EXPECT_EQ(sys_psp_segment(), seen[i]) << path;
        ++i;
    }
    // If both machines had the same segment, a stale answer would pass the checks above unnoticed.
    EXPECT_NE(seen[0], seen[1]);
}
