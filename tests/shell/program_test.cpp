// The built program run headless with key scripts: how it ends, a practice
// race on every course up to the pause and Q, the record screens, the logos.
// The screens go to ${ZOLTRAX_BINARY_DIR}/artifacts for looking at.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/course_list.h"
#include "support/program_runner.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::ScratchProgram;

const std::string NOT_FOUND = "必要なファイルが見つかりません.";
const std::string UNKNOWN = "原因不明のエラーが発生しました.";
const std::string NO_MEMORY = "メモリが足りません.";

bool program_built() {
    return fs::exists(test_support::built_program()) && fs::exists(test_support::built_record_book());
}

std::string shot(int tick, const std::string& name) {
    return "--shot=" + std::to_string(tick) + ":" + (test_support::artifact_dir() / (name + ".png")).string();
}

// A key script from (tick, keys) lines.
std::string keys(const std::vector<std::pair<int, std::string>>& lines) {
    std::string s;
    for (const auto& [tick, k] : lines) s += std::to_string(tick) + " " + k + "\n";
    return s;
}

// A tap: the key held 6 ticks from `tick`, then nothing.
void tap(std::vector<std::pair<int, std::string>>& lines, int tick, const std::string& key) {
    lines.push_back({tick, key});
    lines.push_back({tick + 6, ""});
}

struct TraceFrame {
    int frame = 0;
    int tick = 0;
    int clock = 0;
    int car0_x = 0, car0_y = 0;
};

struct Trace {
    std::string header;
    std::vector<TraceFrame> frames;
    std::string end;
};

Trace read_trace(const fs::path& path) {
    Trace t;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("race ", 0) == 0)
            t.header = line;
        else if (line.rfind("end ", 0) == 0)
            t.end = line;
        else if (line.rfind("frame ", 0) == 0) {
            TraceFrame f;
            char bar = 0;
            std::istringstream s(line.substr(6));
            std::string tick, clock, total;
            s >> f.frame >> tick >> clock >> total >> bar >> f.car0_x >> f.car0_y;
            f.tick = std::stoi(tick.substr(5));
            f.clock = std::stoi(clock.substr(6));
            t.frames.push_back(f);
        }
    }
    return t;
}

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        if (!program_built()) GTEST_SKIP() << "the program with its pack is not built";
    }
};

TEST_F(Program, EndsWithTheBannerTheMessageAndTheCode) {
    // Menu up from tick 1; with a replay file REPLAY is right below PRACTICE.
    std::vector<std::pair<int, std::string>> exit_menu, short_replay;
    tap(exit_menu, 10, "UP");
    tap(exit_menu, 30, "Z");
    tap(short_replay, 10, "DOWN");
    tap(short_replay, 30, "Z");  // REPLAY
    tap(short_replay, 60, "Z");  // course 0
    tap(short_replay, 90, "Z");  // follow car 0: the load finds the file short
    const struct {
        const char* name;
        bool record_book;
        bool short_replay_file;
        std::string script;
        std::string memory;
        std::vector<std::string> extra;
        int code;
        std::string message;
    } cases[] = {
        {"no_book", false, false, "", "512", {}, 254, NOT_FOUND},
        {"exit", true, false, keys(exit_menu), "512", {}, 0, ""},
        // Without opponents the view list offers the player and the control line.
        {"short_replay",
         true,
         true,
         keys(short_replay),
         "512",
         {"-c0", shot(80, "view_select_no_opponents")},
         256 - 30,
         UNKNOWN},
        // Too little memory for the pattern files, then for the replay buffer.
        {"low_memory", true, false, "", "96", {}, 256 - 8, NO_MEMORY},
        {"low_memory_replay", true, false, "", "160", {}, 256 - 8, NO_MEMORY},
    };
    for (const auto& c : cases) {
        ScratchProgram p(c.name, c.record_book);
        if (c.short_replay_file) std::ofstream(p.dir() / "zoltvtr.000") << "ZOLTRAX";
        std::vector<std::string> args = {"-l", "--max-ticks=2000", "--memory=" + c.memory};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramRun r = p.run(args, c.script);
        EXPECT_EQ(r.exit_code, c.code) << c.name << ": " << r.err;
        const size_t banner = r.out.find("ZOLTRAX version");
        ASSERT_NE(banner, std::string::npos) << c.name << ": " << r.out;
        for (const std::string& m : {NOT_FOUND, UNKNOWN, NO_MEMORY}) {
            const size_t at = r.out.find(m);
            if (m == c.message) {
                EXPECT_GT(at, banner) << c.name;
                EXPECT_NE(at, std::string::npos) << c.name;
            } else {
                EXPECT_EQ(at, std::string::npos) << c.name << " has " << m;
            }
        }
    }
}

// A race that cannot save the record book when quit ends the program with
// the unknown error and return code 1 (ERR_RACE_FAILED).
TEST_F(Program, ABookThatCannotBeSavedAfterARaceEndsWithTheUnknownErrorAndCode1) {
    std::vector<std::pair<int, std::string>> s;
    tap(s, 10, "Z");      // PRACTICE
    tap(s, 40, "Z");      // the first course
    tap(s, 1400, "ESC");  // pause in the race
    tap(s, 1450, "Q");    // quit: the book is saved
    ScratchProgram p("book_save_fails");
    // The book is written to zolt.$$$ first: a folder there stops the save.
    fs::create_directory(p.dir() / "zolt.$$$");
    const ProgramRun r = p.run({"-l", "--max-ticks=3000"}, keys(s));
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.out.find(UNKNOWN), std::string::npos) << r.out;
}

TEST_F(Program, PracticeRaceOnEveryCourseUntilThePauseAndQuit) {
    const std::vector<int16_t> courses = test_support::listed_course_numbers();
    ASSERT_FALSE(courses.empty()) << test_support::course_list_path();
    for (int k = 0; k < int(courses.size()); ++k) {
        const int course = courses[size_t(k)];
        const std::string tag = "course_" + std::to_string(course);
        // PRACTICE, k steps down the course list, then the race from tick b.
        std::vector<std::pair<int, std::string>> s;
        tap(s, 10, "Z");
        for (int i = 0; i < k; ++i) tap(s, 30 + 12 * i, "DOWN");
        const int b = 40 + 12 * k;
        tap(s, b, "Z");
        ScratchProgram p(tag);

        // A first run up to the go light finds the race's first frame and the
        // first frame the race clock counts.
        const ProgramRun probe = p.run({"-l", "--max-ticks=" + std::to_string(b + 2000), "--trace=trace.txt"}, keys(s));
        const Trace start = read_trace(p.dir() / "trace.txt");
        ASSERT_FALSE(start.frames.empty()) << tag << ": " << probe.err;
        int go = -1;
        for (const TraceFrame& f : start.frames)
            if (f.clock > 0 && go < 0) go = f.tick;
        ASSERT_GT(go, 0) << tag;
        const int first_frame = start.frames.front().tick;

        s.push_back({go, "Z"});   // accelerate from the go light on
        tap(s, go + 250, "ESC");  // pause
        tap(s, go + 300, "Q");    // quit: back to the course list
        tap(s, go + 550, "ESC");  // to the main menu
        tap(s, go + 580, "UP");   // EXIT
        tap(s, go + 610, "Z");
        std::vector<std::string> args = {"-l",
                                         "--max-ticks=" + std::to_string(go + 1000),
                                         "--trace=trace.txt",
                                         shot(b + 120, "round_banner_" + tag),
                                         shot(first_frame - 40, "grid_list_" + tag),
                                         shot(go - 50, "start_lights_" + tag),
                                         shot(go + 200, "race_" + tag),
                                         shot(go + 280, "pause_" + tag)};
        if (k == 0) {
            args.push_back(shot(5, "main_menu"));
            args.push_back(shot(25, "course_select"));
        }
        const ProgramRun r = p.run(args, keys(s));
        EXPECT_EQ(r.exit_code, 0) << tag << ": " << r.err;
        const Trace t = read_trace(p.dir() / "trace.txt");
        EXPECT_EQ(t.header, "race course=" + std::to_string(course) + " opponents=3 live=1 view=0") << tag;
        ASSERT_GT(t.frames.size(), 100u) << tag;
        const TraceFrame& first = t.frames.front();
        const TraceFrame& last = t.frames.back();
        EXPECT_GT(last.clock, 200) << tag << ": the race clock ran";
        EXPECT_NE(last.car0_y, first.car0_y) << tag << ": the player's car moved";
        // No frame after the pause began; Q ended the race normally.
        EXPECT_LE(last.tick, go + 254) << tag;
        EXPECT_EQ(t.end, "end result=0") << tag;
        EXPECT_FALSE(fs::exists(p.dir() / test_support::course_file("zoltvtr", course)))
            << tag << ": a quit race leaves no replay";
    }
}

TEST_F(Program, SwappedButtonsChangeOnlyTheMenus) {
    // The same race keys (accelerate, then brake) with and without -r; the
    // menus are confirmed with whichever button confirms.
    std::string traces[2];
    for (int swapped = 0; swapped < 2; ++swapped) {
        const std::string confirm = swapped ? "X" : "Z";
        std::vector<std::pair<int, std::string>> s;
        tap(s, 10, confirm);
        tap(s, 40, confirm);
        s.push_back({60, "Z"});
        s.push_back({1400, "X"});
        s.push_back({1450, ""});
        ScratchProgram p(swapped ? "swapped" : "unswapped");
        std::vector<std::string> args = {"-l", "--max-ticks=1600", "--trace=trace.txt"};
        if (swapped) args.push_back("-r");
        const ProgramRun r = p.run(args, keys(s));
        EXPECT_EQ(r.exit_code, 3) << r.err;  // still racing at the tick limit
        traces[swapped] = test_support::read_file(p.dir() / "trace.txt");
        const Trace t = read_trace(p.dir() / "trace.txt");
        ASSERT_GT(t.frames.size(), 100u);
        EXPECT_GT(t.frames.back().clock, 200);
        EXPECT_NE(t.frames.back().car0_y, t.frames.front().car0_y);
    }
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(Program, OpponentOptionReachesTheRace) {
    const struct {
        const char* option;
        int opponents;
    } cases[] = {{"-c0", 0}, {"-c2", 2}, {"-c7", 3}, {"-C1", 3}, {"/c1", 1}};
    for (const auto& c : cases) {
        std::vector<std::pair<int, std::string>> s;
        tap(s, 10, "Z");
        tap(s, 40, "Z");
        ScratchProgram p("opponents");
        const ProgramRun r = p.run({"-l", c.option, "--max-ticks=900", "--trace=trace.txt"}, keys(s));
        EXPECT_EQ(r.exit_code, 3) << c.option << ": " << r.err;
        EXPECT_EQ(read_trace(p.dir() / "trace.txt").header,
                  "race course=0 opponents=" + std::to_string(c.opponents) + " live=1 view=0")
            << c.option;
    }
}

TEST_F(Program, RecordListAndScrollingPage) {
    std::vector<std::pair<int, std::string>> s;
    tap(s, 10, "DOWN");  // RECORD (no replays)
    tap(s, 22, "Z");
    tap(s, 50, "Z");  // the first course's page
    s.push_back({80, "DOWN"});
    s.push_back({320, ""});
    tap(s, 340, "ESC");   // back to the list
    tap(s, 360, "ESC");   // back to the menu
    tap(s, 380, "DOWN");  // EXIT
    tap(s, 400, "Z");
    ScratchProgram p("records");
    const ProgramRun r = p.run({"-l", "--max-ticks=1000", shot(40, "record_list"), shot(70, "record_page_top"),
                                shot(330, "record_page_bottom")},
                               keys(s));
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST_F(Program, LogosBeforeTheMenu) {
    std::vector<std::pair<int, std::string>> s;
    tap(s, 400, "ESC");
    ScratchProgram p("logos");
    const ProgramRun r = p.run(
        {"--max-ticks=1000", shot(100, "logo_kumo"), shot(260, "logo_library"), shot(390, "main_menu_after_logos")},
        keys(s));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out.find(UNKNOWN), std::string::npos);
}

TEST_F(Program, IdleMenuShowsTheAttractTitleAndComesBack) {
    std::vector<std::pair<int, std::string>> s;
    tap(s, 1000, "ESC");  // stops the title once let go
    tap(s, 1100, "ESC");  // leaves the menu: the program ends
    ScratchProgram p("attract");
    const ProgramRun r =
        p.run({"-l", "--max-ticks=2000", shot(700, "attract_title"), shot(1080, "main_menu_after_attract")}, keys(s));
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

}  // namespace
