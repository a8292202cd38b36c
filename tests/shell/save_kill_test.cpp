// The program killed at each file-changing call of the saves that end a
// practice race, then started again: the record book is always complete (the
// old one or the new one), the previous replay can still be watched, and the
// next race saves as usual.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/result_codes.h"
#include "machine/dos.h"
#include "program_runner.h"
#include "race/race_machine.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> RECORD_FILES = {"zolt.dat",    "zolt.$$$",    "zolt.tmp",
                                               "zoltvtr.000", "zoltvtr.$$$", "zoltvtr.tmp"};

void copy_record_files(const fs::path& from, const fs::path& to) {
    for (const std::string& f : RECORD_FILES)
        if (fs::exists(from / f)) fs::copy_file(from / f, to / f, fs::copy_options::overwrite_existing);
}

// A child process races course 0 in `dir`'s records and is killed (SIGKILL)
// just before its `kill_at`-th file-changing call. Gives the wait status.
int race_killed_at(int kill_at, const fs::path& records, fs::path& dir) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        RaceMachine m("kill_" + std::to_string(kill_at));
        copy_record_files(records, m.dir());
        const std::string where = m.dir().string();
        if (::write(pipe_ends[1], where.data(), where.size()) != ssize_t(where.size())) ::_exit(101);
        ::close(pipe_ends[1]);
        if (!m.start_up(3, false)) ::_exit(102);
        int calls = 0;
        m.machine().dos().set_change_hook([&](const char*) {
            if (++calls == kill_at) ::raise(SIGKILL);
        });
        m.trace_off();
        ScriptedPlayer player;
        m.host.keys = std::ref(player);
        ::_exit(run_race(0, 3, 1, 0) == 0 ? 0 : 103);
    }
    ::close(pipe_ends[1]);
    char buf[512];
    const ssize_t n = ::read(pipe_ends[0], buf, sizeof buf);
    ::close(pipe_ends[0]);
    dir = n > 0 ? fs::path(std::string(buf, size_t(n))) : fs::path();
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST(SaveKill, EveryKillDuringTheEndOfRaceSavesLeavesACompleteBook) {
    if (!RaceMachine::data_built()) GTEST_SKIP() << "the program with its pack is not built";

    // The records before the race: the fresh book and the replay of an
    // earlier race on the course (with one program-driven car).
    const fs::path before = fs::temp_directory_path() / ("zoltrax_kill_before_" + std::to_string(::getpid()));
    const fs::path after = fs::temp_directory_path() / ("zoltrax_kill_after_" + std::to_string(::getpid()));
    fs::remove_all(before);
    fs::remove_all(after);
    fs::create_directories(before);
    fs::create_directories(after);
    {
        RaceMachine m("kill_previous");
        ASSERT_TRUE(m.start_up(1));
        m.trace_off();
        ScriptedPlayer player;
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(0, 1, 1, 0), 0);
        fs::copy_file(RaceMachine::built_book(), before / "zolt.dat");
        fs::copy_file(m.dir() / "zoltvtr.000", before / "zoltvtr.000");
    }
    // The records after the race saved in full.
    fs::path unkilled;
    const int status = race_killed_at(0, before, unkilled);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    copy_record_files(unkilled, after);
    fs::remove_all(unkilled);
    const std::string old_book = test_support::read_file(before / "zolt.dat");
    const std::string new_book = test_support::read_file(after / "zolt.dat");
    const std::string old_replay = test_support::read_file(before / "zoltvtr.000");
    const std::string new_replay = test_support::read_file(after / "zoltvtr.000");
    ASSERT_NE(old_book, new_book);
    ASSERT_NE(old_replay, new_replay);

    int kills = 0;
    for (int kill_at = 1; kill_at < 200; ++kill_at) {
        fs::path dir;
        const int killed = race_killed_at(kill_at, before, dir);
        if (WIFEXITED(killed)) {
            EXPECT_EQ(WEXITSTATUS(killed), 0);
            fs::remove_all(dir);
            break;  // past the last file-changing call
        }
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
        ++kills;
        const std::string at = "killed at call " + std::to_string(kill_at);

        // Started again on what the killed run left.
        RaceMachine m("kill_restart");
        copy_record_files(dir, m.dir());
        fs::remove_all(dir);
        ASSERT_TRUE(m.start_up(3, false)) << at;
        const std::string book = test_support::read_file(m.dir() / "zolt.dat");
        EXPECT_TRUE(book == old_book || book == new_book) << at;
        EXPECT_EQ(replay_files_present(), 1u) << at;
        const std::string replay = test_support::read_file(m.dir() / "zoltvtr.000");
        EXPECT_TRUE(replay == old_replay || replay == new_replay) << at;
        EXPECT_EQ(replay_load(0), 0) << at;
        for (const char* left : {"zolt.$$$", "zolt.tmp", "zoltvtr.$$$", "zoltvtr.tmp"})
            EXPECT_FALSE(fs::exists(m.dir() / left)) << at << ": " << left;

        // The next race, quit from the pause, saves the book whole.
        m.trace_off();
        ScriptedPlayer player;
        player.at_frame(50, quit_phases());
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(0, 3, 1, 0), 0) << at;
        EXPECT_EQ(test_support::read_file(m.dir() / "zolt.dat").size(), size_t(RECORD_BOOK_BYTES)) << at;
        EXPECT_EQ(record_book_load(beside_program("zolt.dat")), 0) << at;
    }
    EXPECT_GT(kills, 10);
    fs::remove_all(before);
    fs::remove_all(after);
}

}  // namespace
