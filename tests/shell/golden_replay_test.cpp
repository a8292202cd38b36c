// Golden replays: one recorded practice race per listed course, kept in
// tests/shell/golden with the trace the built program must write when it
// plays the replay back (REPLAY, the course, following car 0), and the
// digest of the sound of that whole run (sound.NNN). Any change to motion,
// pilots, laps, ranking or drawing that changes a replay shows here as the
// first frame whose trace line differs.
//
// ZOLTRAX_GOLDEN_WRITE=1 records every race anew on an in-process
// machine, plays each back through the program and writes the replay, its
// trace and its sound's digest into the source tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "golden_playback.h"
#include "support/course_list.h"
#include "support/race_machine.h"
#include "support/trace_lines.h"

namespace {

namespace fs = std::filesystem;
using namespace golden;

using test_support::is_frame_line;
using test_support::without_field;

void write_lines(const fs::path& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary);
    for (const std::string& line : lines) out << line << '\n';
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
            ASSERT_EQ(run_race(g.course, g.opponents, RACE_LIVE, VIEW_PLAYER), 0);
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
        const Playback b = play_back(g, replay, live.size(), {.sound = true});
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
        write_lines(golden_dir() / sound_name(g.course), {sound_digest(b.wav)});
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

    const Playback b = play_back(g, replay, frame_count(expected), {.sound = true});
    EXPECT_EQ(b.run.exit_code, 0) << b.run.err;
    const std::string difference = first_difference(g.course, expected, b.race);
    EXPECT_TRUE(difference.empty()) << difference
                                    << "\n(a change meant to alter the race: record the goldens anew with "
                                       "ZOLTRAX_GOLDEN_WRITE=1 and look at the difference)";
    ASSERT_FALSE(b.race.empty()) << "course " << g.course << ": the playback wrote no race";
    EXPECT_EQ(b.race.back(), "end result=0") << "course " << g.course;

    // The whole run's sound, menus included, as the WAV file gives it.
    const fs::path sound = golden_dir() / sound_name(g.course);
    ASSERT_TRUE(fs::exists(sound)) << "course " << g.course << ": no golden sound " << sound
                                   << " (run with ZOLTRAX_GOLDEN_WRITE=1 to record it)";
    EXPECT_EQ(sound_digest(b.wav), test_support::read_lines(sound).at(0))
        << "course " << g.course << ": the playback sounds otherwise than " << sound
        << "\n(a change meant to alter the sound: record the goldens anew with ZOLTRAX_GOLDEN_WRITE=1 and listen "
           "to the difference, --wav=FILE)";
}

std::string course_name(const ::testing::TestParamInfo<GoldenRace>& info) {
    return "Course" + std::to_string(info.param.course);
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenReplay, ::testing::ValuesIn(golden_races()), course_name);

}  // namespace
