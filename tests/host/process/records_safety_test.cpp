// The record book through the program under hostile conditions: a second
// running copy, a file-size limit, a folder that cannot be written, a book
// that is missing or no regular file. Nothing earned is lost, nothing hangs,
// and every failure says what and where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using test_support::ScratchProgram;

constexpr size_t RECORD_BOOK_SIZE = 21696;

// PRACTICE, course 0, the race; ESC and Q quit it, which saves the book.
const std::string QUIT_RACE = "0\n10 Z\n16\n40 Z\n46\n1500 ESC\n1506\n1530 Q\n1536\n";
const std::string NOT_FOUND = "必要なファイルが見つかりません.";
const std::string UNKNOWN = "原因不明のエラーが発生しました.";

bool program_built() {
    return fs::exists(test_support::built_program()) && fs::exists(test_support::built_record_book());
}

struct Outcome {
    int code;
    std::string out, err;
};

// Runs the program (`program`, from its folder) headless with `words`,
// behind `prefix` (a command such as prlimit), ended by a time-out so that a
// hang fails.
Outcome run(const ScratchProgram& p, const std::string& prefix, const std::string& words,
            const std::string& environment = "", const std::string& program = "./zoltrax") {
    const std::string command = "cd '" + p.dir().string() + "' && " + environment + " timeout 60 " + prefix + " " +
                                program + " --headless -l " + words + " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, test_support::read_file(p.dir() / "out.txt"),
            test_support::read_file(p.dir() / "err.txt")};
}

// Sets the 16-bit little-endian word at byte `at` of the program's book.
void put_book_word(const ScratchProgram& p, size_t at, uint16_t value) {
    std::string book = test_support::read_file(p.dir() / "zolt.dat");
    book[at] = char(value & 0xFF);
    book[at + 1] = char(value >> 8);
    std::ofstream(p.dir() / "zolt.dat", std::ios::binary) << book;
}

class RecordsSafety : public ::testing::Test {
protected:
    void SetUp() override {
        if (!program_built()) GTEST_SKIP() << "the program with its pack is not built";
    }
};

TEST_F(RecordsSafety, ASecondCopyOnTheSameBookSaysWhoHasItAndEnds) {
    ScratchProgram p("second_copy");
    ASSERT_EQ(::mkfifo((p.dir() / "keys.fifo").c_str(), 0600), 0);
    const fs::path lock = p.dir() / "zolt.lck";
    // A lock left by a copy that ended, its text longer than any process id.
    std::ofstream(lock) << "41943049999\n";
    const pid_t first = ::fork();
    if (first == 0) {
        if (::chdir(p.dir().c_str()) != 0) ::_exit(100);
        const int out = ::open("first_err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 2);
        // Its key script is a named pipe nobody writes yet: it waits at the first retrace.
        ::execl("./zoltrax", "zoltrax", "--headless", "-l", "--keys=keys.fifo", "--max-ticks=3000",
                static_cast<char*>(nullptr));
        ::_exit(101);
    }
    // The first copy holds the book once its pid stands in the lock file.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (test_support::read_file(lock) != std::to_string(first) + "\n" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(test_support::read_file(lock), std::to_string(first) + "\n");

    std::ofstream(p.dir() / "keys.txt") << QUIT_RACE;
    const Outcome second = run(p, "", "--keys=keys.txt --max-ticks=3000");
    EXPECT_EQ(second.code, 4) << second.err;
    EXPECT_EQ(second.err, "zoltrax: the record book " + p.dir().string() + "/zolt.dat is in use by process " +
                              std::to_string(first) + " (" + lock.string() + "); one copy at a time\n");

    // The first copy goes on and saves as usual once it has keys.
    std::ofstream(p.dir() / "keys.fifo") << QUIT_RACE;
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    EXPECT_EQ(test_support::read_file(p.dir() / "first_err.txt"), "tick limit reached\n");

    // With the first copy gone, the next one runs: the lock went with it.
    const Outcome third = run(p, "", "--keys=keys.txt --max-ticks=3000");
    EXPECT_EQ(third.code, 3) << third.err;
}

// A lock file that cannot be had in a folder that can be written: the run
// would go unguarded beside another copy, so it says why and ends as if the
// book were in use, touching nothing.
TEST_F(RecordsSafety, ALockThatCannotBeHadInAWritableFolderEndsTheRun) {
    const struct {
        const char* name;
        const char* target;  // a symbolic link to it stands as the lock (else an unreadable lock file)
        const char* reason;
    } cases[] = {
        {"symlink", "planted", "a symbolic link"},
        {"dangling_symlink", "nowhere/zolt.lck", "a symbolic link"},
        {"unreadable", nullptr, "Permission denied"},
    };
    for (const auto& c : cases) {
        if (!c.target && ::geteuid() == 0) continue;  // root reads every file
        ScratchProgram p(std::string("lock_") + c.name);
        const fs::path lock = p.dir() / "zolt.lck";
        if (c.target) {
            if (std::string(c.target) == "planted") std::ofstream(p.dir() / "planted") << "";
            fs::create_symlink(p.dir() / c.target, lock);
        } else {
            std::ofstream(lock) << "";
            fs::permissions(lock, fs::perms::none);
        }
        const std::string book = test_support::read_file(p.dir() / "zolt.dat");
        std::ofstream(p.dir() / "keys.txt") << QUIT_RACE;
        const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=3000");
        EXPECT_EQ(o.code, 4) << c.name << ": " << o.err;
        EXPECT_EQ(o.err, "zoltrax: the record book " + p.dir().string() + "/zolt.dat cannot be locked (" +
                             lock.string() + " is " + c.reason +
                             "); with no lock a second copy could overwrite its records, so this one does not start\n")
            << c.name;
        EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == book) << c.name << ": the book changed";
        EXPECT_FALSE(fs::exists(p.dir() / "nowhere")) << c.name;
        if (c.target && std::string(c.target) == "planted") {
            EXPECT_EQ(test_support::read_file(p.dir() / "planted"), "") << c.name;
        }
    }
}

// An installed copy that finds the records in use seeds nothing: the first
// copy may be between deleting its book and renaming the new one in place.
TEST_F(RecordsSafety, AnInstalledCopyTurnedAwaySeedsNoBook) {
    ScratchProgram p("seed_in_use", false);
    fs::create_directories(p.dir() / "bin");
    fs::create_directories(p.dir() / "share" / "zoltrax");
    fs::create_directories(p.dir() / "data" / "zoltrax");
    fs::copy_file(p.program(), p.dir() / "bin" / "zoltrax");
    fs::copy_file(test_support::built_record_book(), p.dir() / "share" / "zoltrax" / "zolt.dat");
    const fs::path records = p.dir() / "data" / "zoltrax";
    // The first copy holds the lock and has just deleted its book.
    const int held = ::open((records / "zolt.lck").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    std::ofstream(p.dir() / "keys.txt") << "0\n20 UP\n26\n40 Z\n46\n";
    const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=2000",
                          "XDG_DATA_HOME='" + (p.dir() / "data").string() + "'", "bin/zoltrax");
    ::close(held);
    EXPECT_EQ(o.code, 4) << o.err;
    EXPECT_FALSE(fs::exists(records / "zolt.dat"));
    EXPECT_FALSE(fs::exists(records / "zolt.dat.new"));
}

// Files planted beside the book under the names of a save's temporary file
// and recovery copies: junk, links to a big file, to nothing, to a file to
// be made outside the folder. The book is kept, a refused recovery copy is
// set aside (never deleted: it might be the only copy) and said, and the
// race's save goes through as on a clean folder.
TEST_F(RecordsSafety, FilesPlantedUnderTheSavesNamesNeverCostTheBook) {
    const struct {
        const char* name;
        const char* planted;
        const char* content;  // a file of 21,696 such bytes; null: a link to `target`
        const char* target;
        const char* aside;  // the name it is set aside as; null: it is not
    } cases[] = {
        {"junk_recovery", "zolt.$$$", "\xFF", nullptr, "zolt.bad"},
        {"linked_recovery", "zolt.$$$", nullptr, "big", "zolt.bad"},
        {"dangling_recovery", "zolt.$$$", nullptr, "nowhere/zolt.dat", "zolt.bad"},
        {"dangling_temp", "zolt.tmp", nullptr, "outside.dat", nullptr},
        {"dangling_replay_recovery", "zoltvtr.$$$", nullptr, "nowhere/zoltvtr.000", "zoltvtr.bad"},
    };
    ScratchProgram clean("planted_reference");
    std::ofstream(clean.dir() / "keys.txt") << QUIT_RACE;
    ASSERT_EQ(run(clean, "", "--keys=keys.txt --max-ticks=3000").code, 3);
    const std::string saved = test_support::read_file(clean.dir() / "zolt.dat");
    const std::string big(50000, '\xEE');
    for (const auto& c : cases) {
        ScratchProgram p(std::string("planted_") + c.name);
        const fs::path planted = p.dir() / c.planted;
        std::ofstream(p.dir() / "big", std::ios::binary) << big;
        if (c.content)
            std::ofstream(planted, std::ios::binary) << std::string(RECORD_BOOK_SIZE, c.content[0]);
        else
            fs::create_symlink(p.dir() / c.target, planted);
        std::ofstream(p.dir() / "keys.txt") << QUIT_RACE;
        const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=3000");
        EXPECT_EQ(o.code, 3) << c.name << ": " << o.err;
        const std::string said = c.aside
                                     ? "zoltrax: " + planted.string() + " is no complete save and was set aside as " +
                                           (p.dir() / c.aside).string() + "\n"
                                     : "";
        EXPECT_EQ(o.err, said + "tick limit reached\n") << c.name;
        EXPECT_FALSE(fs::is_symlink(p.dir() / "zolt.dat")) << c.name;
        EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == saved) << c.name << ": not the book saved";
        EXPECT_TRUE(test_support::read_file(p.dir() / "big") == big) << c.name;
        if (c.target) {
            EXPECT_FALSE(fs::exists(p.dir() / c.target) && std::string(c.target) != "big") << c.name;
        }
        if (c.aside) {
            EXPECT_TRUE(fs::is_symlink(p.dir() / c.aside) || fs::is_regular_file(p.dir() / c.aside)) << c.name;
            EXPECT_FALSE(fs::is_symlink(planted) || fs::exists(planted)) << c.name;
        }
    }
}

// The process id of the one child of `parent`; 0 while it has none.
pid_t only_child(pid_t parent) {
    std::ifstream in("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
    pid_t child = 0;
    in >> child;
    return child;
}

// The program run in `p`'s folder under strace, which stops it (SIGSTOP)
// right after its `n`-th call of `call` ("1+": after each) on one of
// `paths` in the folder (on any path when there are none), with the key
// script `keys`.
class StoppedCopy {
public:
    StoppedCopy(const ScratchProgram& p, const std::string& call, const std::string& n, const std::string& keys,
                const std::vector<std::string>& paths = {})
        : dir_(p.dir()), tracer_(::fork()) {
        if (tracer_ != 0) return;
        const int out = ::open((dir_ / "a_out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (::chdir(dir_.c_str()) != 0 || out < 0) ::_exit(100);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // LeakSanitizer cannot work in a traced process: a sanitizer
        // build's copy would end on its complaint, not its own code.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        const std::string trace = "trace=" + call;
        const std::string inject = "inject=" + call + ":signal=SIGSTOP:when=" + n;
        const std::string key_option = "--keys=" + keys;
        std::vector<std::string> words = {"strace", "-f", "-qq", "-o", "strace.txt", "-e", trace, "-e", inject};
        for (const std::string& path : paths) words.insert(words.end(), {"-P", (dir_ / path).string()});
        words.insert(words.end(), {"./zoltrax", "--headless", "-l", key_option, "--max-ticks=20000"});
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        ::execvp("strace", argv.data());
        ::_exit(101);
    }

    // Waits until the copy stands in its next stop (true) or has ended
    // (false: it made no more such calls), a minute at most.
    bool stopped() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        ++stops_;
        for (;;) {
            if (::waitpid(tracer_, &status_, WNOHANG) == tracer_) return false;
            // strace says when the copy has entered a stop.
            if (stops_said() >= stops_) return pid() != 0;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Lets a stopped copy go on.
    void go_on() const { ::kill(pid(), SIGCONT); }
    // Lets a stopped copy go on and waits for its end: its exit code, -1
    // when it did not exit.
    int resume() {
        go_on();
        if (::waitpid(tracer_, &status_, 0) != tracer_) return -1;
        return exit_code();
    }
    int exit_code() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
    // The copy's own process id; 0 while strace has not started it.
    pid_t pid() const { return only_child(tracer_); }

private:
    int stops_said() const {
        const std::string trace = test_support::read_file(dir_ / "strace.txt");
        int n = 0;
        for (size_t at = 0; (at = trace.find("stopped by SIGSTOP", at)) != std::string::npos; ++at) ++n;
        return n;
    }

    fs::path dir_;
    pid_t tracer_;
    int status_ = 0;
    int stops_ = 0;
};

// Whether process `pid` waits in a read of a pipe.
bool reading_a_pipe(pid_t pid) {
    return pid != 0 &&
           test_support::read_file("/proc/" + std::to_string(pid) + "/wchan").find("pipe_read") != std::string::npos;
}

bool strace_present() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// A key script that races the golden practice race of course 0 to its
// finish, which saves its replay and a record in the book, and then leaves
// through EXIT: the race starts at a tick a first run tells.
std::string finishing_race_keys(const ScratchProgram& p) {
    const fs::path source(ZOLTRAX_SOURCE_DIR);
    const std::string script = "bash '" + (source / "tests/package/replay_keys.sh").string() + "' '" +
                               (source / "tests/shell/golden/zoltvtr.000").string() + "'";
    const std::string probe = "cd '" + p.dir().string() + "' && " + script +
                              " >menu.keys && timeout 60 ./zoltrax --headless -l --keys=menu.keys "
                              "--trace=probe.txt --max-ticks=1000 >/dev/null 2>&1";
    std::system(probe.c_str());
    const std::string trace = test_support::read_file(p.dir() / "probe.txt");
    const size_t at = trace.find("frame 0 tick=");
    if (at == std::string::npos) return "";
    const std::string first_tick = std::to_string(std::stoi(trace.substr(at + 13)));
    const std::string full = "cd '" + p.dir().string() + "' && " + script + " " + first_tick + " >race.keys";
    if (std::system(full.c_str()) != 0) return "";
    fs::remove(p.dir() / "probe.txt");
    fs::remove(p.dir() / "menu.keys");
    return test_support::read_file(p.dir() / "race.keys");
}

// Copy A finishes a race, with a replay of an earlier race already on
// disk, and is stopped (strace, SIGSTOP) after each of its calls that change
// a file, one point at a time: every create, write, cut, delete and rename
// (the kernel's no-replace rename, tried first where a file system lacks it)
// of the saves of the replay and the book. While it stands there a link is planted
// in place of its lock file and copy B races on the same folder. B is turned
// away every time, and A's book and replay are the ones it saves alone.
TEST_F(RecordsSafety, ACopyStoppedAtEachSaveCallLosesNothingToASecondBesideAPlantedLinkLock) {
    if (!strace_present()) GTEST_SKIP() << "no strace to stop the first copy with";
    const fs::path earlier = fs::path(ZOLTRAX_SOURCE_DIR) / "tests/shell/golden/zoltvtr.000";
    ScratchProgram clean("interleave_reference");
    const std::string keys = finishing_race_keys(clean);
    ASSERT_FALSE(keys.empty()) << "no race started";
    fs::copy_file(earlier, clean.dir() / "zoltvtr.000");
    const std::string book = test_support::read_file(clean.dir() / "zolt.dat");
    std::ofstream(clean.dir() / "keys.txt") << keys;
    ASSERT_EQ(run(clean, "", "--keys=keys.txt --max-ticks=20000").code, 0);
    const std::string saved = test_support::read_file(clean.dir() / "zolt.dat");
    const std::string replay = test_support::read_file(clean.dir() / "zoltvtr.000");
    ASSERT_NE(saved, book) << "the race made no record";
    ASSERT_NE(replay, test_support::read_file(earlier)) << "the race saved no replay";
    int points = 0;
    // Files are created under the temporary names only.
    const std::vector<std::string> created = {"zolt.tmp", "zoltvtr.tmp"};
    const struct {
        std::string call;
        std::vector<std::string> paths;
    } kinds[] = {{"openat", created}, {"ftruncate", {}}, {"pwrite64", {}}, {"unlink", {}}, {"renameat2", {}}};
    for (const auto& [call, paths] : kinds) {
        for (int n = 1; n < 100; ++n) {
            const std::string at = call + " " + std::to_string(n);
            ScratchProgram p("interleave");
            fs::copy_file(earlier, p.dir() / "zoltvtr.000");
            std::ofstream(p.dir() / "keys.txt") << keys;
            StoppedCopy a(p, call, std::to_string(n), "keys.txt", paths);
            if (!a.stopped()) {  // past its last call of the kind
                EXPECT_EQ(a.exit_code(), 0) << at;
                EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == saved) << at;
                EXPECT_TRUE(test_support::read_file(p.dir() / "zoltvtr.000") == replay) << at;
                break;
            }
            ++points;
            fs::remove(p.dir() / "zolt.lck");
            fs::create_symlink(p.dir() / "elsewhere.lck", p.dir() / "zolt.lck");
            const Outcome b = run(p, "", "--keys=keys.txt --max-ticks=20000");
            EXPECT_EQ(b.code, 4) << at << ": the second copy ran: " << b.err;
            EXPECT_EQ(a.resume(), 0) << at;
            EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == saved) << at << ": a record was lost";
            EXPECT_TRUE(test_support::read_file(p.dir() / "zoltvtr.000") == replay) << at << ": the replay was lost";
        }
    }
    EXPECT_GE(points, 35);
    std::printf("stopped at %d points\n", points);
}

// A file planted under the temporary name of the book's save, a hard link
// to a file elsewhere: while the race runs, and again after each delete of
// the save, the last one just before its create. The file elsewhere is
// never written: the save is refused, the book kept, and the reason said.
TEST_F(RecordsSafety, AFilePlantedUnderTheTemporaryNameIsNeverWrittenThrough) {
    if (!strace_present()) GTEST_SKIP() << "no strace to stop the copy with";
    ScratchProgram p("planted_temp");
    const std::string book = test_support::read_file(p.dir() / "zolt.dat");
    const fs::path kept = p.dir() / "elsewhere" / "kept.dat";
    const fs::path temp = p.dir() / "zolt.tmp";
    fs::create_directories(kept.parent_path());
    std::ofstream(kept) << "kept";
    ASSERT_EQ(::mkfifo((p.dir() / "keys.fifo").c_str(), 0600), 0);
    StoppedCopy a(p, "unlink", "1+", "keys.fifo");
    const int keys = ::open((p.dir() / "keys.fifo").c_str(), O_WRONLY);
    ASSERT_GE(keys, 0);
    // The keys up to a tick in the race: the copy takes them all at once,
    // asks for the next line at that tick, and waits in the pipe's read
    // with the pipe empty while the link is planted.
    const size_t quit_at = QUIT_RACE.find("1500");
    const std::string to_race = QUIT_RACE.substr(0, quit_at) + "1000\n", rest = QUIT_RACE.substr(quit_at);
    ASSERT_EQ(::write(keys, to_race.data(), to_race.size()), ssize_t(to_race.size()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (int unread = 1; ::ioctl(keys, FIONREAD, &unread) != 0 || unread != 0 || !reading_a_pipe(a.pid());) {
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "the copy never waited for its keys";
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    fs::create_hard_link(kept, temp);
    ASSERT_EQ(::write(keys, rest.data(), rest.size()), ssize_t(rest.size()));
    ::close(keys);
    int plants = 1;
    while (a.stopped()) {
        if (!fs::exists(fs::symlink_status(temp))) {
            fs::create_hard_link(kept, temp);
            ++plants;
        }
        a.go_on();
    }
    EXPECT_GE(plants, 2);
    EXPECT_TRUE(test_support::read_file(kept) == "kept") << "written through the link";
    EXPECT_FALSE(fs::equivalent(kept, p.dir() / "zolt.dat"));
    EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == book) << "the book changed";
    EXPECT_EQ(a.exit_code(), 1);
    EXPECT_NE(test_support::read_file(p.dir() / "a_out.txt")
                  .find("zoltrax: cannot write " + temp.string() + ": File exists\n"),
              std::string::npos);
}

// Whether a read-only bind mount can be made in a mount namespace of our own
// (root, where permissions alone cannot keep a folder from being written).
bool read_only_mounts() {
    return ::geteuid() == 0 &&
           std::system("unshare -m sh -c 'mount --bind / /mnt && mount -o remount,ro,bind /mnt' 2>/dev/null") == 0;
}

// A save that fails keeps the book as it was, and says which file and why.
TEST_F(RecordsSafety, AFailedSaveKeepsTheBookAndNamesTheFileAndTheReason) {
    const bool root = ::geteuid() == 0;
    const struct {
        const char* name;
        const char* prefix;
        const char* reason;  // null: the limit keeps standard output and error from their files too
        bool read_only;
    } cases[] = {
        {"fsize", "prlimit --fsize=3000", "File too large", false},
        {"fsize_zero", "prlimit --fsize=0", nullptr, false},
        {"read_only", "", root ? "Read-only file system" : "Permission denied", true},
    };
    for (const auto& c : cases) {
        if (c.read_only && root && !read_only_mounts()) continue;
        ScratchProgram p(std::string("failed_save_") + c.name);
        const std::string book = test_support::read_file(p.dir() / "zolt.dat");
        std::ofstream(p.dir() / "keys.txt") << QUIT_RACE;
        // A book beside the program that cannot be written is the pristine
        // one of an installed game: the records are in the data folder.
        fs::path records = p.dir();
        std::string environment, prefix = c.prefix;
        if (c.read_only) {
            records = p.dir() / "data" / "zoltrax";
            fs::create_directories(records);
            fs::copy_file(p.dir() / "zolt.dat", records / "zolt.dat");
            environment = "XDG_DATA_HOME='" + (p.dir() / "data").string() + "'";
            if (root) {
                const std::string d = p.dir().string();
                prefix = "unshare -m sh -c 'mount --bind " + d + " " + d + " && mount -o remount,ro,bind " + d + " " +
                         d + " && exec \"$0\" \"$@\"'";
            } else {
                fs::permissions(p.dir() / "zolt.dat", fs::perms::owner_read);
                fs::permissions(records, fs::perms::owner_read | fs::perms::owner_exec);
            }
        }
        const Outcome o = run(p, prefix, "--keys=keys.txt --max-ticks=3000", environment);
        fs::permissions(records, fs::perms::owner_all);
        EXPECT_EQ(o.code, 1) << c.name << ": " << o.err;
        if (c.reason) {
            EXPECT_NE(o.out.find(UNKNOWN), std::string::npos) << c.name;
            EXPECT_EQ(o.err, "zoltrax: cannot write " + (records / "zolt.tmp").string() + ": " + c.reason + "\n")
                << c.name;
        }
        EXPECT_EQ(test_support::read_file(records / "zolt.dat"), book) << c.name;
        for (const auto& e : fs::directory_iterator(records)) {
            const std::string f = e.path().filename().string();
            EXPECT_TRUE(f == "zolt.dat" || f == "zolt.lck" || f == "zoltrax" || f == "keys.txt" || f == "out.txt" ||
                        f == "err.txt" || f == "data")
                << c.name << ": left behind: " << f;
        }
    }
}

// A book or replay that is missing or no regular file: the game says what it
// says for a missing file, the host names the path, and nothing waits.
TEST_F(RecordsSafety, AMissingOrIrregularFileIsMissingAndNamed) {
    const struct {
        const char* name;
        const char* fifo;  // made a named pipe (else nothing is there)
        int code;
        const char* says;
    } cases[] = {
        {"missing_book", nullptr, 254, "No such file or directory"},
        {"fifo_book", "zolt.dat", 254, "not a regular file"},
        {"fifo_replay", "zoltvtr.000", 0, nullptr},
    };
    for (const auto& c : cases) {
        const bool with_book = c.fifo && std::string(c.fifo) != "zolt.dat";
        ScratchProgram p(c.name, with_book);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo((p.dir() / c.fifo).c_str(), 0644), 0);
        }
        // From the main menu's first entry, UP goes round to EXIT.
        std::ofstream(p.dir() / "keys.txt") << "0\n20 UP\n26\n40 Z\n46\n";
        const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=2000");
        EXPECT_EQ(o.code, c.code) << c.name << ": " << o.err;
        if (c.says) {
            EXPECT_NE(o.out.find(NOT_FOUND), std::string::npos) << c.name;
            EXPECT_EQ(o.err, "zoltrax: cannot open " + (p.dir() / "zolt.dat").string() + ": " + c.says + "\n")
                << c.name;
        } else {
            EXPECT_EQ(o.err, "") << c.name;
        }
    }
}

// A car of the book that cannot race (its pictures past the pattern bank)
// makes the book damaged: the message for a missing file, and the host names it.
TEST_F(RecordsSafety, ABookWithACarThatCannotRaceIsRefused) {
    ScratchProgram p("damaged_car");
    put_book_word(p, 16 * 1234 + 96, 0x1FF);  // car 0's pattern base
    std::ofstream(p.dir() / "keys.txt") << "0\n10 Z\n16\n40 Z\n46\n";
    const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=3000");
    EXPECT_EQ(o.code, 254) << o.err;
    EXPECT_NE(o.out.find(NOT_FOUND), std::string::npos);
    EXPECT_EQ(o.err, "zoltrax: " + (p.dir() / "zolt.dat").string() + " was refused as damaged\n");
}

// An output file that cannot be written: a full disk, a size limit, a pipe
// nobody reads, a reader that goes away. Each says what and where, ends the
// run with the output-failure code, and the race still saves its book; a
// WAV cut short has the header of the samples it holds.
TEST_F(RecordsSafety, AnOutputThatFailsIsSaidAndNeverCostsTheSaves) {
    const struct {
        const char* name;
        const char* output;  // the option, with FILE for the path
        const char* file;    // "fifo" for a named pipe with no reader
        const char* prefix;
        const char* said;
        bool runs;  // the race runs (else the run ends at its start)
    } cases[] = {
        {"wav_full", "--wav=FILE", "/dev/full", "", "--wav: cannot write /dev/full: No space left on device", true},
        {"wav_fsize", "--wav=FILE", "out.wav", "prlimit --fsize=100000", "--wav: cannot write out.wav: File too large",
         true},
        {"wav_fifo", "--wav=FILE", "fifo", "", "--wav: cannot write fifo: no process reads from it", false},
        {"trace_fifo", "--trace=FILE", "fifo", "", "--trace: cannot write fifo: no process reads from it", false},
        {"trace_fsize", "--trace=FILE", "trace.txt", "prlimit --fsize=40000",
         "--trace: cannot write trace.txt: File too large", true},
        {"shot_fifo", "--shot=100:FILE", "fifo", "", "--shot: cannot write fifo: no process reads from it", true},
        {"trace_closed_reader", "--trace=FILE", "/dev/stdout", "", "--trace: cannot write /dev/stdout: Broken pipe",
         true},
    };
    ScratchProgram clean("output_reference");
    std::ofstream(clean.dir() / "keys.txt") << QUIT_RACE;
    ASSERT_EQ(run(clean, "", "--keys=keys.txt --max-ticks=3000").code, 3);
    const std::string saved = test_support::read_file(clean.dir() / "zolt.dat");
    for (const auto& c : cases) {
        ScratchProgram p(std::string("output_") + c.name);
        if (std::string(c.file) == "fifo") {
            ASSERT_EQ(::mkfifo((p.dir() / "fifo").c_str(), 0644), 0);
        }
        const std::string book = test_support::read_file(p.dir() / "zolt.dat");
        std::ofstream(p.dir() / "keys.txt") << QUIT_RACE;
        std::string option = c.output;
        option.replace(option.find("FILE"), 4, c.file);
        // The trace to standard output, read by a reader that leaves after two lines.
        const bool piped = std::string(c.file) == "/dev/stdout";
        const std::string command = "cd '" + p.dir().string() + "' && timeout 60 " + c.prefix +
                                    " ./zoltrax --headless -l --keys=keys.txt --max-ticks=3000 " + option +
                                    " 2>err.txt" +
                                    (piped ? " | head -2 >out.txt; exit \\${PIPESTATUS[0]}" : " >out.txt");
        const int status = std::system(("bash -c \"" + command + "\"").c_str());
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::string err = test_support::read_file(p.dir() / "err.txt");
        EXPECT_EQ(code, 2) << c.name << ": " << err;
        EXPECT_NE(err.find("zoltrax: " + std::string(c.said) + "\n"), std::string::npos) << c.name << ": " << err;
        EXPECT_TRUE(test_support::read_file(p.dir() / "zolt.dat") == (c.runs ? saved : book))
            << c.name << ": the book is not the one the race saves";
        if (std::string(c.file) == "out.wav") {
            const std::string wav = test_support::read_file(p.dir() / "out.wav");
            ASSERT_GE(wav.size(), 44u) << c.name;
            const uint32_t data =
                uint8_t(wav[40]) | uint8_t(wav[41]) << 8 | uint8_t(wav[42]) << 16 | uint32_t(uint8_t(wav[43])) << 24;
            EXPECT_EQ(data, wav.size() - 44) << c.name;
            EXPECT_GT(data, 0u) << c.name;
        }
    }
}

// A replay file shorter than a replay's header, chosen from the REPLAY
// menu: the game ends as it always did, and standard error names the file.
TEST_F(RecordsSafety, AReplayShorterThanItsHeaderIsNamed) {
    ScratchProgram p("short_replay_named");
    std::ofstream(p.dir() / "zoltvtr.000") << "ZOLTRAXVTR";
    // REPLAY, course 0, the first view point.
    std::ofstream(p.dir() / "keys.txt") << "0\n10 DOWN\n16\n40 Z\n46\n70 Z\n76\n100 Z\n106\n";
    const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=1000");
    EXPECT_EQ(o.code, 256 - 30) << o.err;
    EXPECT_EQ(o.err,
              "zoltrax: " + (p.dir() / "zoltvtr.000").string() + " is no replay: shorter than a replay's header\n");
}

// A course of the book whose overlay names more rows than the pack's
// overlay map holds: the book still loads, the course is left out of the
// list (the cursor steps over it to the one before) and the book is named,
// instead of every race on it ending the program.
TEST_F(RecordsSafety, ACourseWhoseOverlayTheMapsDoNotHoldIsLeftOut) {
    ScratchProgram p("overlay_past_map");
    put_book_word(p, 14 * 1234 + 186 + 2, 511);  // MUSUBI CROSS, overlay 0's last row
    // PRACTICE, UP from the first course round to the last one that can be raced, the race.
    std::ofstream(p.dir() / "keys.txt") << "0\n10 Z\n16\n40 UP\n46\n70 Z\n76\n1500 ESC\n1506\n1530 Q\n1536\n";
    const Outcome o = run(p, "", "--keys=keys.txt --max-ticks=3000");
    EXPECT_EQ(o.code, 3) << o.err;
    EXPECT_EQ(o.err, "zoltrax: " + (p.dir() / "zolt.dat").string() +
                         ": the course MUSUBI CROSS has overlay rows its map files do not hold; it cannot be raced\n"
                         "tick limit reached\n");
}

}  // namespace
