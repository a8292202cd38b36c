// DOS on host files where the host's file system shows through: folders,
// named pipes and devices, and the host refusing a write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <filesystem>
#include <future>

#include "dos_files_fixture.h"

namespace {

using namespace dos_test;
using pc98::Regs;

TEST_F(HostDosFiles, ErrorCodesOfFolders) {
    fs::create_directory("sub");
    struct Case {
        const char* what;
        uint16_t ax;
        const char* name;
        uint16_t error;
    };
    const Case cases[] = {
        {"open in missing directory", 0x3D00, "nodir/none.dat", 3},
        {"open a directory", 0x3D00, "sub", 5},
        {"create in missing directory", 0x3C00, "nodir\\x.dat", 3},
        {"delete a directory", 0x4100, "sub", 5},
    };
    for (const Case& c : cases) {
        put_string(m, kScratch, kNameOff, c.name);
        const Regs r = dos(m, c.ax, 0, 0, kNameOff);
        EXPECT_TRUE(r.carry) << c.what;
        EXPECT_EQ(r.ax, c.error) << c.what;
    }
}

TEST_F(HostDosFiles, ANamedPipeOrDeviceOpensAsMissingWithoutWaiting) {
    ASSERT_EQ(::mkfifo("zolt.dat", 0644), 0);
    // Run on a thread so that an open that waits for a writer fails the test
    // instead of hanging it; the stray open is then ended by writing once.
    auto opened = std::async(std::launch::async, [&] { return open_name(m, "zolt.dat", 0x3D00); });
    const bool waited = opened.wait_for(std::chrono::seconds(5)) == std::future_status::timeout;
    if (waited) {
        const int fd = ::open("zolt.dat", O_WRONLY);
        if (fd >= 0) ::close(fd);
    }
    const Regs r = opened.get();
    ASSERT_FALSE(waited) << "open of a named pipe waited for a writer";
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, 2);
    const Regs device = open_name(m, "/dev/null", 0x3D00);
    EXPECT_TRUE(device.carry);
    EXPECT_EQ(device.ax, 2);
    // A regular file opened after them reads as usual: no flag is left behind.
    files.put("a.dat", "abc");
    EXPECT_EQ(calls.read(calls.open("a.dat"), 3), "abc");
}

// Create-new on a name a link holds, pointing at nothing or at a file
// (a hard link counts too): refused, and nothing is made or written
// through the link.
TEST_F(HostDosFiles, CreateNewNeverWritesThroughALink) {
    std::vector<std::string> reports;
    m.dos().set_failure_sink([&](const std::string& s) { reports.push_back(s); });
    fs::create_directory("elsewhere");
    files.put("elsewhere/kept.dat", "kept");
    fs::create_symlink("elsewhere/made.dat", "dangling.tmp");
    fs::create_symlink("elsewhere/kept.dat", "linked.tmp");
    fs::create_hard_link("elsewhere/kept.dat", "hard.tmp");
    for (const char* name : {"dangling.tmp", "linked.tmp", "hard.tmp"}) {
        const Regs r = open_name(m, name, 0x5B00);
        EXPECT_TRUE(r.carry) << name;
        EXPECT_EQ(r.ax, pc98::DosError::kFileExists) << name;
    }
    EXPECT_FALSE(fs::exists("elsewhere/made.dat"));
    EXPECT_EQ(files.held("elsewhere/kept.dat"), "kept");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], "cannot write " + files.where("dangling.tmp") + ": File exists");
}

TEST_F(HostDosFiles, FailuresAreReportedWithTheFileAndTheReason) {
    std::vector<std::string> reports;
    m.dos().set_failure_sink([&](const std::string& s) { reports.push_back(s); });
    fs::create_directory("sub");
    EXPECT_TRUE(open_name(m, "sub", 0x3C00).carry);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "cannot write " + files.where("sub") + ": Is a directory");

    // A file-size limit makes the write short: reported, and no signal ends the process.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{3000, 3000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string said;
        m.dos().set_failure_sink([&](const std::string& s) { said = s; });
        const uint16_t h = calls.create("big.dat");
        const Regs w = calls.write(h, std::string(4000, 'x'));
        const bool ok =
            !w.carry && w.ax == 3000 && said == "cannot write " + files.where("big.dat") + ": File too large";
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Names are looked up in a kept listing of their folder: a file the DOS
// makes is found at once under any case, and one made behind its back is
// found once the folder's time stamp moved (set here, as a clock tick would).
TEST_F(HostDosFiles, AFolderListingKeptForLookupsFollowsEveryChange) {
    EXPECT_TRUE(open_name(m, "zoltvtr.001", 0x3D00).carry);  // the folder is read
    calls.close(calls.create("ZOLTVTR.001"));
    const Regs own = open_name(m, "zoltvtr.001", 0x3D00);
    ASSERT_FALSE(own.carry);
    calls.close(own.ax);

    EXPECT_TRUE(open_name(m, "zoltvtr.002", 0x3D00).carry);
    files.put("ZOLTVTR.002", "x");
    const timespec later[2] = {{0, UTIME_OMIT}, {1234567, 0}};  // access kept, modification moved
    ASSERT_EQ(::utimensat(AT_FDCWD, ".", later, 0), 0);
    const Regs other = open_name(m, "zoltvtr.002", 0x3D00);
    ASSERT_FALSE(other.carry);
    calls.close(other.ax);

    EXPECT_FALSE(calls.remove("zoltvtr.001").carry);
    EXPECT_TRUE(open_name(m, "ZOLTVTR.001", 0x3D00).carry);
}

}  // namespace
