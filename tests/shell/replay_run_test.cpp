// A replay through the program: a practice race driven like the pilot is
// recorded on a machine here, then the built program plays the saved file
// back from the REPLAY menu, frame for frame the same race.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/program_runner.h"
#include "support/race_machine.h"
#include "support/trace_lines.h"

namespace {

namespace fs = std::filesystem;

// Frame lines without their tick (start-up timing) and without the page
// checksum the program's trace file adds, which the in-process race lacks.
std::vector<std::string> frames_without_ticks(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines)
        if (test_support::is_frame_line(line))
            out.push_back(test_support::without_field(test_support::without_field(line, "tick"), "page"));
    return out;
}

// A key script of taps: each key held for six ticks from its tick on.
struct Taps {
    std::string keys;
    void operator()(int tick, const char* key) {
        keys += std::to_string(tick) + " " + key + "\n" + std::to_string(tick + 6) + "\n";
    }
};

// A practice race on course 0 with `opponents` program-driven cars, driven
// like the pilot on a machine here; its replay file and record book are
// copied into `into`; `live` gets the race's frames.
void record_race(const char* name, int16_t opponents, const fs::path& into, std::vector<std::string>& live) {
    RaceMachine m(name);
    ASSERT_TRUE(m.start_up(opponents));
    ScriptedPlayer player;
    m.host.keys = std::ref(player);
    ASSERT_EQ(run_race(0, opponents, RACE_LIVE, VIEW_PLAYER), 0);
    live = frames_without_ticks(m.trace);
    ASSERT_TRUE(fs::exists(m.dir() / "zoltvtr.000"));
    fs::copy_file(m.dir() / "zoltvtr.000", into / "zoltvtr.000", fs::copy_options::overwrite_existing);
    fs::copy_file(m.dir() / "zolt.dat", into / "zolt.dat", fs::copy_options::overwrite_existing);
}

TEST(ProgramReplay, PlaysBackTheRecordedRaceFrameForFrame) {
    if (!RaceMachine::data_built() || !fs::exists(test_support::built_record_book()))
        GTEST_SKIP() << "the program with its pack is not built";

    test_support::ScratchProgram p("replay");
    test_support::ScratchProgram other("replay_other_course");
    test_support::ScratchProgram records("records_after_race");
    std::vector<std::string> live;
    ASSERT_NO_FATAL_FAILURE(record_race("replay_source", 3, p.dir(), live));
    fs::copy_file(p.dir() / "zoltvtr.000", other.dir() / "zoltvtr.001", fs::copy_options::overwrite_existing);
    fs::copy_file(p.dir() / "zolt.dat", records.dir() / "zolt.dat", fs::copy_options::overwrite_existing);
    ASSERT_GT(live.size(), 1000u);

    // REPLAY (a replay file now exists), course 0, follow car 0; once the
    // replay is over, back out to the menu and EXIT.
    const int race_start = 80;
    const int after = race_start + 2000 + 2 * int(live.size());
    Taps tap;
    tap(10, "DOWN");
    tap(22, "Z");
    tap(50, "Z");
    tap(race_start, "Z");
    tap(after, "ESC");       // view point select -> course select
    tap(after + 30, "ESC");  // -> main menu, cursor on REPLAY
    tap(after + 60, "DOWN");
    tap(after + 72, "DOWN");  // EXIT
    tap(after + 90, "Z");
    const auto shot = [](int tick, const char* name) {
        return "--shot=" + std::to_string(tick) + ":" + (test_support::artifact_dir() / name).string() + ".png";
    };
    const test_support::ProgramRun r =
        p.run({"-l", "--max-ticks=" + std::to_string(after + 400), "--trace=trace.txt", shot(70, "view_select"),
               shot(race_start + 900 + int(live.size()), "replay_race"), shot(after - 10, "view_select_after_replay")},
              tap.keys);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> trace = test_support::read_lines(p.dir() / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "race course=0 opponents=3 live=0 view=0");
    const std::vector<std::string> replayed = frames_without_ticks(trace);
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(replayed[i], live[i]) << "frame " << i;

    // The same file under course 1's name: its header names course 0, so
    // the load refuses it and the view point list comes back, no race.
    tap.keys.clear();
    tap(10, "DOWN");
    tap(22, "Z");
    tap(50, "Z");  // course 1, the only one with a replay file
    tap(80, "Z");
    tap(120, "ESC");
    tap(150, "ESC");
    tap(180, "DOWN");
    tap(192, "DOWN");
    tap(210, "Z");
    const test_support::ProgramRun refused = other.run(
        {"-l", "--max-ticks=1000", "--trace=trace.txt", shot(110, "view_select_after_refused_replay")}, tap.keys);
    EXPECT_EQ(refused.exit_code, 0) << refused.err;
    for (const std::string& line : test_support::read_lines(other.dir() / "trace.txt"))
        EXPECT_NE(line.rfind("race ", 0), 0u) << line;
    EXPECT_EQ(refused.out.find("原因不明"), std::string::npos);

    // The record screens with the race's records in the book.
    tap.keys.clear();
    tap(10, "DOWN");
    tap(22, "Z");
    tap(50, "Z");
    tap(90, "ESC");
    tap(110, "ESC");
    tap(130, "DOWN");
    tap(150, "Z");
    const test_support::ProgramRun shown = records.run(
        {"-l", "--max-ticks=1000", shot(40, "record_list_after_race"), shot(80, "record_page_after_race")}, tap.keys);
    EXPECT_EQ(shown.exit_code, 0) << shown.err;
}

// A race recorded with one program-driven car, watched with the program's
// default of three: the replay races the two cars that raced, and the view
// point list offers only them and the fixed point (three steps down from
// car 0 come round to it again).
TEST(ProgramReplay, RacesTheCarsOfTheRecordedRace) {
    if (!RaceMachine::data_built() || !fs::exists(test_support::built_record_book()))
        GTEST_SKIP() << "the program with its pack is not built";
    std::vector<std::string> live;
    test_support::ScratchProgram p("replay_fewer_cars");
    ASSERT_NO_FATAL_FAILURE(record_race("replay_fewer_cars_source", 1, p.dir(), live));
    ASSERT_GT(live.size(), 1000u);
    Taps tap;
    tap(10, "DOWN");
    tap(22, "Z");  // REPLAY
    tap(50, "Z");  // course 0
    tap(70, "DOWN");
    tap(82, "DOWN");
    tap(94, "DOWN");
    tap(106, "Z");
    const test_support::ProgramRun r =
        p.run({"-l", "--max-ticks=" + std::to_string(2200 + 2 * int(live.size())), "--trace=trace.txt"}, tap.keys);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    const std::vector<std::string> trace = test_support::read_lines(p.dir() / "trace.txt");
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "race course=0 opponents=1 live=0 view=0");
    const std::vector<std::string> replayed = frames_without_ticks(trace);
    ASSERT_EQ(replayed.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) ASSERT_EQ(replayed[i], live[i]) << "frame " << i;
}

}  // namespace
