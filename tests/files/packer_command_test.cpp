/*
 * Runs the built packer through the shell and judges it by its exit code and by the files it
 * leaves. One test appends a pack to a copy of the running test program and reads the members back
 * through pack_install, one feeds the packer input it has to refuse, and one decodes the header of
 * a small pack.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>

#include "pack_fixture.h"

namespace {

class PackerCommandTest : public PackTest {
protected:
    // The shell splits args into words. If the shell itself is ended by a signal the result is -1,
    // which a check for 0 rejects but a check for "not 0" accepts.
    int pack(const std::string& args) {
        const std::string command = std::string("'") + ZOLTRAX_PACK_COMMAND + "' " + args + " 2>/dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(PackerCommandTest, AppendsAPackThatTheProgramReadsBack) {
    const auto map = counting_bytes(700) + std::vector<uint8_t>(300, 0x44);
    write_host("zoltmap.000", map);
    write_host("zoltpos.000", counting_bytes(76));
    std::filesystem::copy_file("/proc/self/exe", "bare");
    ASSERT_EQ(pack("-o zoltrax --append-to bare rle:zoltmap.000 stored,scrambled:./zoltpos.000"), 0);
    const auto bare = read_host("bare");
    const auto program = read_host("zoltrax");
    ASSERT_GT(program.size(), bare.size());
    EXPECT_TRUE(std::equal(bare.begin(), bare.end(), program.begin()));
    struct stat st {};
    ASSERT_EQ(stat("zoltrax", &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR) << "the program keeps its execute bit";

    // With the host files gone, the reads below can only be answered from the pack.
    std::filesystem::remove("zoltmap.000");
    std::filesystem::remove("zoltpos.000");
    pack_install(path("zoltrax").c_str());
    EXPECT_EQ(read_all("ZOLTMAP.000"), map);
    EXPECT_EQ(read_all("zoltpos.000"), counting_bytes(76));
}

TEST_F(PackerCommandTest, RefusesWhatItCannotPack) {
    write_host("a.bin", {1, 2, 3});
    std::filesystem::create_directory("sub");
    std::filesystem::copy_file("/proc/self/exe", "bare");
    ASSERT_EQ(pack("-o packed --append-to bare stored:a.bin"), 0);
    struct Case {
        const char* what;
        std::string args;
    };
    const Case cases[] = {
        {"a program that carries a pack already", "-o twice --append-to packed stored:a.bin"},
        {"no ELF file", "-o x --append-to a.bin stored:a.bin"},
        {"a missing member", "-o x stored:missing.bin"},
        {"a directory as member", "-o x stored:sub"},
        {"no output", "stored:a.bin"},
        {"an output that cannot be made", "-o /no/such/dir/x stored:a.bin"},
    };
    for (const Case& c : cases) EXPECT_NE(pack(c.args), 0) << c.what;
    // A refused run must leave no output behind, not even a partly written one.
    EXPECT_FALSE(std::filesystem::exists("twice"));
    EXPECT_FALSE(std::filesystem::exists("x"));
}

TEST_F(PackerCommandTest, MembersCarryTheirFileTimeAsDosTimeAndDate) {
    write_host("a.bin", {1});
    // 2001-09-09 01:46:40 UTC
    const std::string env = "SOURCE_DATE_EPOCH=1000000000 ";
    // a.bin was written just now, so a date in 2001 can only come from the variable, which has to
    // stand before the command name.
    const std::string command = env + "'" + ZOLTRAX_PACK_COMMAND + "' -o a.pak stored:a.bin";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto p = read_host("a.pak");
    ASSERT_EQ(p.size(), 33u);
    const PackEntryHeader h = pack_header_decode(p.data());
    // 21 << 9, 9 << 5 and 9 give 2B29h; the 40 seconds of the time are stored as 20.
    EXPECT_EQ(h.date, ((2001 - 1980) << 9) | (9 << 5) | 9);
    EXPECT_EQ(h.time, (1 << 11) | (46 << 5) | 20);
}

}  // namespace
