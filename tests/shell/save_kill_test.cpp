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

#include "dos/dos.h"
#include "dos/dos_machine.h"
#include "files/result_codes.h"
#include "support/program_runner.h"
#include "support/race_machine.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> RECORD_FILES = {"zolt.dat",    "zolt.$$$",    "zolt.tmp",
                                               "zoltvtr.000", "zoltvtr.$$$", "zoltvtr.tmp"};

void copy_record_files(const fs::path& from, const fs::path& to) {
    for (const std::string& f : RECORD_FILES)
        if (fs::exists(from / f)) fs::copy_file(from / f, to / f, fs::copy_options::overwrite_existing);
}

// How the child's race ends: finished (saving the replay and the book) or
// quit from the pause at frame 50 (saving the book).
enum class RaceEnd { Finished, Quit };

// A child process races course 0 on a copy of `records` and is killed
// (SIGKILL) just before its `kill_at`-th counted file-changing call (0:
// never); writes count only with `count_writes`. Gives the wait status, and
// the folder it left in `dir`.
int race_killed_at(int kill_at, const fs::path& records, fs::path& dir, RaceEnd end = RaceEnd::Finished,
                   bool count_writes = true) {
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
        m.machine().dos().set_change_hook([&](const char* call) {
            if ((count_writes || std::string(call) != "write") && ++calls == kill_at) ::raise(SIGKILL);
        });
        m.trace_off();
        ScriptedPlayer player;
        if (end == RaceEnd::Quit) player.at_frame(50, quit_phases());
        m.host.keys = std::ref(player);
        ::_exit(run_race(0, 3, RACE_LIVE, VIEW_PLAYER) == 0 ? 0 : 103);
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

bool killed(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
bool finished(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// The records before a race (the fresh book and the replay of an earlier
// race on the course, with one program-driven car) and after it saved in full.
class SaveKill : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built()) GTEST_SKIP() << "the program with its pack is not built";
        {
            RaceMachine m("kill_previous");
            ASSERT_TRUE(m.start_up(1));
            m.trace_off();
            ScriptedPlayer player;
            m.host.keys = std::ref(player);
            ASSERT_EQ(run_race(0, 1, RACE_LIVE, VIEW_PLAYER), 0);
            fs::copy_file(RaceMachine::built_book(), before_ / "zolt.dat");
            fs::copy_file(m.dir() / "zoltvtr.000", before_ / "zoltvtr.000");
        }
        fs::path unkilled;
        ASSERT_TRUE(finished(race_killed_at(0, before_.path(), unkilled)));
        old_book_ = test_support::read_file(before_ / "zolt.dat");
        new_book_ = test_support::read_file(unkilled / "zolt.dat");
        old_replay_ = test_support::read_file(before_ / "zoltvtr.000");
        new_replay_ = test_support::read_file(unkilled / "zoltvtr.000");
        fs::remove_all(unkilled);
        ASSERT_NE(old_book_, new_book_);
        ASSERT_NE(old_replay_, new_replay_);
    }
    // Starts again on what a killed run left in `dir`: the book is the old or
    // the new one (or `later_book`, one a later save completed), the replay
    // too and it loads, nothing else is left.
    void expect_complete_records(RaceMachine& m, const fs::path& dir, const std::string& at,
                                 const std::string& later_book = "") {
        copy_record_files(dir, m.dir());
        ASSERT_TRUE(m.start_up(3, false)) << at;
        const std::string book = test_support::read_file(m.dir() / "zolt.dat");
        EXPECT_TRUE(book == old_book_ || book == new_book_ || (!later_book.empty() && book == later_book)) << at;
        EXPECT_EQ(replay_files_present(), 1u) << at;
        const std::string replay = test_support::read_file(m.dir() / "zoltvtr.000");
        EXPECT_TRUE(replay == old_replay_ || replay == new_replay_) << at;
        EXPECT_EQ(replay_load(0), 0) << at;
        for (const char* left : {"zolt.$$$", "zolt.tmp", "zoltvtr.$$$", "zoltvtr.tmp"})
            EXPECT_FALSE(fs::exists(m.dir() / left)) << at << ": " << left;
    }

    const test_support::ScratchDir before_{"kill_before"};
    std::string old_book_, new_book_, old_replay_, new_replay_;
};

TEST_F(SaveKill, EveryKillDuringTheEndOfRaceSavesLeavesACompleteBook) {
    int kills = 0;
    for (int kill_at = 1; kill_at < 200; ++kill_at) {
        fs::path dir;
        const int status = race_killed_at(kill_at, before_.path(), dir);
        if (!killed(status)) {
            EXPECT_TRUE(finished(status)) << status;
            fs::remove_all(dir);
            break;  // past the last file-changing call
        }
        ++kills;
        const std::string at = "killed at call " + std::to_string(kill_at);
        RaceMachine m("kill_restart");
        expect_complete_records(m, dir, at);
        fs::remove_all(dir);

        // The next race, quit from the pause, saves the book whole.
        m.trace_off();
        ScriptedPlayer player;
        player.at_frame(50, quit_phases());
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(0, 3, RACE_LIVE, VIEW_PLAYER), 0) << at;
        EXPECT_EQ(test_support::read_file(m.dir() / "zolt.dat").size(), size_t(RECORD_BOOK_BYTES)) << at;
        EXPECT_EQ(record_book_load(beside_program("zolt.dat")), 0) << at;
    }
    EXPECT_GT(kills, 10);
}

// Killed during the saves of a race, then again during the save of the next
// start's race: the third start still finds a complete book and replay. The
// kills fall at the calls that create, rename or delete.
TEST_F(SaveKill, TwoKillsInARowLeaveACompleteBook) {
    int pairs = 0;
    for (int first = 1; first < 50; ++first) {
        fs::path dir;
        const int status = race_killed_at(first, before_.path(), dir, RaceEnd::Finished, false);
        if (!killed(status)) {
            fs::remove_all(dir);
            break;
        }
        // The book the next race saves when nothing stops it.
        fs::path saved;
        ASSERT_TRUE(finished(race_killed_at(0, dir, saved, RaceEnd::Quit)));
        const std::string next_book = test_support::read_file(saved / "zolt.dat");
        fs::remove_all(saved);
        for (int second = 1; second < 50; ++second) {
            fs::path again;
            const int next = race_killed_at(second, dir, again, RaceEnd::Quit, false);
            const std::string at = "killed at calls " + std::to_string(first) + " and " + std::to_string(second);
            if (!killed(next)) {
                EXPECT_TRUE(finished(next)) << at;
                fs::remove_all(again);
                break;
            }
            ++pairs;
            RaceMachine m("kill_third_start");
            expect_complete_records(m, again, at, next_book);
            fs::remove_all(again);
        }
        fs::remove_all(dir);
    }
    EXPECT_GT(pairs, 20);
}

}  // namespace
