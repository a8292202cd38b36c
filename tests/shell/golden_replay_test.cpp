// Golden replays: one recorded practice race per listed course, kept in
// tests/shell/golden with the trace the built program must write when it
// plays the replay back (REPLAY, the course, following car 0). Any change to
// motion, pilots, laps, ranking or drawing that changes a replay shows here
// as the first frame whose trace line differs.
//
// ZOLTRAX_GOLDEN_WRITE=1 records every race anew on an in-process
// machine, plays each back through the program and writes the replay and its
// trace into the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "course_list.h"
#include "program_runner.h"
#include "race/race_machine.h"
#include "trace_lines.h"

namespace {

namespace fs = std::filesystem;

struct GoldenRace {
    int16_t course;
    int16_t opponents;
    uint32_t pause_frame;  // 0: no pause
    int pause_ticks;
};

// Every opponent count from 0 to 3; two of the races pause on the way. A
// course without a row here races three opponents without a pause; a new
// course gets its files from a run with ZOLTRAX_GOLDEN_WRITE=1.
constexpr GoldenRace RACE_SETTINGS[] = {
    {0, 3, 0, 0}, {1, 0, 400, 120}, {3, 1, 0, 0}, {5, 2, 900, 30}, {14, 3, 0, 0},
};

// One race for each course of the course list.
std::vector<GoldenRace> golden_races() {
    std::vector<GoldenRace> races;
    for (int16_t course : test_support::listed_course_numbers()) {
        GoldenRace g{course, 3, 0, 0};
        for (const GoldenRace& s : RACE_SETTINGS)
            if (s.course == course) g = s;
        races.push_back(g);
    }
    return races;
}

void PrintTo(const GoldenRace& g, std::ostream* out) {
    *out << "course " << g.course << ", " << g.opponents << " opponents";
    if (g.pause_frame > 0) *out << ", pause at frame " << g.pause_frame;
}

using test_support::three_digits;
std::string replay_name(int16_t course) { return test_support::course_file("zoltvtr", course); }
std::string trace_name(int16_t course) { return test_support::course_file("trace", course); }
fs::path golden_dir() { return fs::path(ZOLTRAX_GOLDEN_DIR); }

bool writing_goldens() {
    const char* v = std::getenv("ZOLTRAX_GOLDEN_WRITE");
    return v && std::string(v) == "1";
}

using test_support::is_frame_line;
using test_support::without_field;

size_t frame_count(const std::vector<std::string>& lines) {
    size_t n = 0;
    for (const std::string& line : lines) n += is_frame_line(line);
    return n;
}

void write_lines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
}

// The race of a trace from its "race" line to its "end" line, frame lines
// without their tick, which depends on how long the menus took.
std::vector<std::string> race_lines(const std::vector<std::string>& trace) {
    std::vector<std::string> out;
    bool in_race = false;
    for (const std::string& line : trace) {
        if (line.rfind("race ", 0) == 0) in_race = true;
        if (!in_race) continue;
        out.push_back(is_frame_line(line) ? without_field(line, "tick") : line);
        if (line.rfind("end ", 0) == 0) break;
    }
    return out;
}

// The program's keys for playing back a replay of `frames` frames: REPLAY
// (the only replay file present, so the course list starts on its course),
// the course, follow car 0; once the replay is over, back out to the main
// menu and EXIT.
std::string playback_keys(size_t frames, int& last_tick) {
    const int race_start = 80;
    const int after = race_start + 2000 + 2 * int(frames);
    std::string keys;
    auto tap = [&](int tick, const char* key) {
        keys += std::to_string(tick) + " " + key + "\n" + std::to_string(tick + 6) + "\n";
    };
    tap(10, "DOWN");         // PRACTICE -> REPLAY
    tap(22, "Z");            // REPLAY
    tap(50, "Z");            // the course
    tap(race_start, "Z");    // view point: car 0
    tap(after, "ESC");       // view point select -> course select
    tap(after + 30, "ESC");  // -> main menu, cursor on REPLAY
    tap(after + 60, "DOWN");
    tap(after + 72, "DOWN");  // EXIT
    tap(after + 90, "Z");
    last_tick = after + 400;
    return keys;
}

struct Playback {
    test_support::ProgramRun run;
    std::vector<std::string> race;  // "race" .. "end", ticks removed
};

// Plays `replay` back through the built program with the built record book.
// The replay holds car 0's controls only: the opponents count comes from the
// game's -c option, as when the race was driven.
Playback play_back(const GoldenRace& g, const fs::path& replay, size_t frames) {
    const int16_t course = g.course;
    test_support::ScratchProgram p("golden_" + three_digits(course));
    fs::copy_file(replay, p.dir() / replay_name(course), fs::copy_options::overwrite_existing);
    int last_tick = 0;
    const std::string keys = playback_keys(frames, last_tick);
    Playback b;
    b.run = p.run(
        {"-l", "-c" + std::to_string(g.opponents), "--max-ticks=" + std::to_string(last_tick), "--trace=trace.txt"},
        keys);
    b.race = race_lines(test_support::read_lines(p.dir() / "trace.txt"));
    return b;
}

// The frame a trace line names, or where the line stands for the others.
std::string frame_of(const std::vector<std::string>& lines, size_t i) {
    const std::string& line = lines[i];
    if (is_frame_line(line)) return line.substr(6, line.find(' ', 6) - 6);
    if (line.rfind("race ", 0) == 0) return "the race line (before frame 0)";
    return "the line after frame " + (i > 0 ? frame_of(lines, i - 1) : std::string("none"));
}

// Empty when the traces are equal; else the first difference, named by frame.
std::string first_difference(int16_t course, const std::vector<std::string>& expected,
                             const std::vector<std::string>& actual) {
    std::ostringstream s;
    const size_t n = std::min(expected.size(), actual.size());
    for (size_t i = 0; i < n; ++i) {
        if (expected[i] == actual[i]) continue;
        s << "course " << course << ": first difference at frame " << frame_of(expected, i) << " (line " << i + 1
          << ")\n  expected: " << expected[i] << "\n  actual:   " << actual[i];
        return s.str();
    }
    if (expected.size() == actual.size()) return "";
    const bool short_actual = actual.size() < expected.size();
    const std::vector<std::string>& longer = short_actual ? expected : actual;
    s << "course " << course << ": first difference at frame " << frame_of(longer, n) << " (line " << n + 1 << "): the "
      << (short_actual ? "playback" : "golden") << " trace is shorter (" << actual.size() << " lines, golden "
      << expected.size() << ")\n  expected: " << (short_actual ? expected[n] : "(nothing)")
      << "\n  actual:   " << (short_actual ? "(nothing)" : actual[n]);
    return s.str();
}

class GoldenReplay : public ::testing::TestWithParam<GoldenRace> {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built() || !fs::exists(test_support::built_record_book()))
            GTEST_SKIP() << "the program with its pack is not built";
    }

    // Records the race on an in-process machine, plays its replay back
    // through the program and, when the playback is the recorded race frame
    // for frame, writes replay and trace into the golden folder.
    void record(const GoldenRace& g) {
        std::vector<std::string> live;
        const test_support::ScratchDir scratch("golden_rec");
        const fs::path replay = scratch / replay_name(g.course);
        {
            RaceMachine m("golden_" + three_digits(g.course));
            ASSERT_TRUE(m.start_up(g.opponents));
            ScriptedPlayer player;
            if (g.pause_frame > 0) player.at_frame(g.pause_frame, pause_phases(2, g.pause_ticks));
            m.host.keys = std::ref(player);
            ASSERT_EQ(run_race(g.course, g.opponents, 1, 0), 0);
            live = m.frames_without_ticks();
            if (g.pause_frame > 0) {
                // The pause shows as one gap in the retrace ticks of the frames.
                const std::vector<int64_t> ticks = m.frame_ticks();
                ASSERT_GT(ticks.size(), g.pause_frame + 1);
                int64_t longest = 0;
                for (size_t f = 1; f < ticks.size(); ++f) longest = std::max(longest, ticks[f] - ticks[f - 1]);
                ASSERT_GT(longest, g.pause_ticks) << "the race did not pause";
            }
            ASSERT_TRUE(fs::exists(m.dir() / replay_name(g.course)));
            fs::copy_file(m.dir() / replay_name(g.course), replay, fs::copy_options::overwrite_existing);
        }
        const Playback b = play_back(g, replay, live.size());
        ASSERT_EQ(b.run.exit_code, 0) << b.run.err;
        ASSERT_FALSE(b.race.empty());
        ASSERT_EQ(b.race.back(), "end result=0");
        std::vector<std::string> played;
        for (const std::string& line : b.race)
            if (is_frame_line(line)) played.push_back(without_field(line, "page"));
        ASSERT_EQ(played.size(), live.size());
        for (size_t f = 0; f < live.size(); ++f) ASSERT_EQ(played[f], live[f]) << "frame " << f;

        fs::create_directories(golden_dir());
        fs::copy_file(replay, golden_dir() / replay_name(g.course), fs::copy_options::overwrite_existing);
        write_lines(golden_dir() / trace_name(g.course), b.race);
        std::printf("golden: course %d, %d opponents, %zu frames: wrote %s (%llu bytes) and %s (%llu bytes)\n",
                    g.course, g.opponents, live.size(), (golden_dir() / replay_name(g.course)).c_str(),
                    static_cast<unsigned long long>(fs::file_size(golden_dir() / replay_name(g.course))),
                    (golden_dir() / trace_name(g.course)).c_str(),
                    static_cast<unsigned long long>(fs::file_size(golden_dir() / trace_name(g.course))));
    }
};

TEST_P(GoldenReplay, ProgramPlaysTheStoredRaceFrameForFrame) {
    const GoldenRace& g = GetParam();
    if (writing_goldens()) record(g);
    if (HasFatalFailure()) return;

    const fs::path replay = golden_dir() / replay_name(g.course);
    const fs::path trace = golden_dir() / trace_name(g.course);
    ASSERT_TRUE(fs::exists(replay) && fs::exists(trace))
        << "course " << g.course << ": no golden replay in " << golden_dir()
        << " (run with ZOLTRAX_GOLDEN_WRITE=1 to record them)";
    const std::vector<std::string> expected = test_support::read_lines(trace);
    ASSERT_GT(frame_count(expected), 500u);
    ASSERT_EQ(expected.front().rfind("race course=" + std::to_string(g.course) +
                                         " opponents=" + std::to_string(g.opponents) + " live=0 view=0",
                                     0),
              0u)
        << expected.front();

    const Playback b = play_back(g, replay, frame_count(expected));
    EXPECT_EQ(b.run.exit_code, 0) << b.run.err;
    const std::string difference = first_difference(g.course, expected, b.race);
    EXPECT_TRUE(difference.empty()) << difference
                                    << "\n(a change meant to alter the race: record the goldens anew with "
                                       "ZOLTRAX_GOLDEN_WRITE=1 and look at the difference)";
    ASSERT_FALSE(b.race.empty()) << "course " << g.course << ": the playback wrote no race";
    EXPECT_EQ(b.race.back(), "end result=0") << "course " << g.course;
}

std::string course_name(const ::testing::TestParamInfo<GoldenRace>& info) {
    return "Course" + std::to_string(info.param.course);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenReplay, ::testing::ValuesIn(golden_races()), course_name);

}  // namespace
