/*
 * Runs whole races on a prepared machine that has the built program data, and checks the trace
 * lines, result codes, globals and files they leave. A typical test starts the machine, gives a
 * scripted player its timed key phases, hands it to the host and then calls run_race, which comes
 * back when the race is over. The player goes in by std::ref, so the host calls that very object
 * and it must outlive the run. Race state, course table and replay buffer are globals, so a test
 * that compares before and after, or races twice, copies or clears them in between.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "course/course_map.h"
#include "course/course_view.h"
#include "files/result_codes.h"
#include "race/laps.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "support/race_machine.h"

namespace {

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// The first course of the book that has a map.
int16_t first_course() {
    // Bit c of the mask stands for course c. With no bit set the result is -1, which must not
    // reach a shift such as 1u << course; a caller that shifts by it checks for that first.
    const uint16_t present = course_maps_present();
    for (int16_t c = 0; c < COURSE_COUNT; ++c)
        if (present & (1u << c)) return c;
    return -1;
}

// The twelve numbers of car k in a frame line.
std::vector<long> car_fields(const std::string& line, int k) {
    // Each turn finds the next bar and steps over its three characters, so k = 0 stops after the
    // first bar and k = 1 after the second. The line must hold at least k + 1 bars: a failed find
    // gives npos, and adding 3 wraps round to the line's start.
    size_t at = 0;
    for (int i = 0; i <= k; ++i) at = line.find(" | ", at) + 3;
    std::istringstream in(line.substr(at));
    std::vector<long> fields(12);
    for (long& f : fields) in >> f;
    return fields;
}
// Places in the vector from car_fields, counted from 0: the lap is the tenth number of a car and
// the rank the eleventh.
constexpr int FIELD_LAP = 9;
constexpr int FIELD_RANK = 10;

class RaceLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test's body from running, so a tree without the
        // built data reports skips and not failures.
        if (!RaceMachine::data_built()) GTEST_SKIP() << "the program and its data are not built";
    }
};

TEST_F(RaceLoop, RecordedPracticePlaysBackFrameForFrame) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(3));
    const int16_t course = first_course();
    ASSERT_GE(course, 0);
    ScriptedPlayer player;
    m.host.keys = std::ref(player);
    ASSERT_EQ(run_race(course, 3, RACE_LIVE, VIEW_PLAYER), 0);
    ASSERT_EQ(m.trace.front(), "race course=" + std::to_string(course) + " opponents=3 live=1 view=0");
    ASSERT_EQ(m.trace.back(), "end result=0");
    // Tick numbers depend on when a race started, so they are left out here; otherwise the live
    // race and its playback could not be compared as text.
    const std::vector<std::string> live = m.frames_without_ticks();
    ASSERT_GT(live.size(), 500u);
    // frame F tick=T clock=RC total=TT, then 12 numbers for each of the four cars.
    const std::string& first = m.trace[1];
    // rfind with position 0 can match only at the very start, which makes this a test of the
    // line's beginning.
    ASSERT_EQ(first.rfind("frame 0 tick=", 0), 0u) << first;
    EXPECT_NE(first.find(" clock=0 total="), std::string::npos) << first;
    std::istringstream cars(first.substr(first.find(" | ")));
    std::string word;
    int bars = 0, numbers = 0;
    while (cars >> word) {
        if (word == "|")
            ++bars;
        else
            ++numbers;
    }
    EXPECT_EQ(bars, 4);
    EXPECT_EQ(numbers, 4 * 12);
    const std::vector<int64_t> ticks = m.frame_ticks();
    EXPECT_EQ(ticks[1] - ticks[0], 2);
    // The lap number goes one past the race's laps at the finish: after a race of 3 laps it reads
    // 4. The count of frames after the finish below relies on the same rule.
    EXPECT_GT(car_table[0].lap, course_table[course].race_laps);
    EXPECT_EQ(replay_files_present(), 1u << course);

    // 57 frames after the player's finish, ranks frozen, then the race ends.
    const long laps = course_table[course].race_laps;
    // Collects the frames in which car 0 is already past its last lap. Their number is the length
    // of the run-out, and the first of them gives the ranks that the others must repeat.
    std::vector<std::string> after;
    for (const std::string& line : live)
        if (car_fields(line, 0)[FIELD_LAP] > laps) after.push_back(line);
    ASSERT_EQ(after.size(), 57u);
    for (const std::string& line : after)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(car_fields(line, k)[FIELD_RANK], car_fields(after.front(), k)[FIELD_RANK]) << line;

    // Prepares the playback so that nothing of the live race can help it: the old trace goes, the
    // host gets no keys, and the replay buffer is rewound and zeroed before replay_load. The
    // second race can then only match through what was saved in the file.
    m.trace.clear();
    m.host.keys = nullptr;
    replay_rewind();
    far_fill(replay_buffer, 0, 0, REPLAY_BUFFER_BYTES);
    ASSERT_EQ(replay_load(course), 0);
    ASSERT_EQ(run_race(course, 3, RACE_REPLAY, VIEW_PLAYER), 0);
    const std::vector<std::string> played = m.frames_without_ticks();
    // The sizes are compared first, since the loop indexes both lists by the live one's length.
    // Its ASSERT stops at the first frame that differs, which is the one worth looking at.
    ASSERT_EQ(played.size(), live.size());
    for (size_t f = 0; f < live.size(); ++f) ASSERT_EQ(played[f], live[f]) << "frame " << f;
}

TEST_F(RaceLoop, PauseOfAnyLengthLeavesTimesAndPaceAsTheyWere) {
    constexpr uint32_t PAUSE_FRAME = 200;
    constexpr uint32_t QUIT_FRAME = 400;
    std::vector<std::string> frames[3];
    std::vector<int64_t> ticks[3];
    // Run 0 has no pause and is the yardstick. The other two stop at the same frame for a short
    // and a long time, so their frame lines must equal those of run 0 whatever the length.
    const int lengths[3] = {0, 3, 300};
    for (int run = 0; run < 3; ++run) {
        RaceMachine m(test_name() + std::to_string(run));
        ASSERT_TRUE(m.start_up(2));
        ScriptedPlayer player;
        if (lengths[run] > 0) player.at_frame(PAUSE_FRAME, pause_phases(2, lengths[run]));
        // Every run quits at the same frame number, with or without a pause before it, which gives
        // the three lists the same end.
        player.at_frame(QUIT_FRAME, quit_phases());
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(first_course(), 2, RACE_LIVE, VIEW_PLAYER), 0);
        frames[run] = m.frames_without_ticks();
        ticks[run] = m.frame_ticks();
        ASSERT_GE(frames[run].size(), QUIT_FRAME);
        EXPECT_EQ(lag_mark_frames, 0);
    }
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2], frames[0]);
    for (int run = 1; run < 3; ++run) {
        // The pause shows as one long gap; every frame after it takes two ticks again.
        int64_t longest = 0;
        // The scan begins a few frames ahead of the pause, at 195, so the long gap falls inside
        // it. The bound f + 1 leaves out the last frame, which has no successor to measure
        // against.
        for (size_t f = PAUSE_FRAME - 5; f + 1 < ticks[run].size(); ++f) {
            const int64_t gap = ticks[run][f + 1] - ticks[run][f];
            if (gap > 2) {
                // longest is still 0 when the pause's own gap is met. A second gap above two ticks
                // finds it set and fails, so a race that hurries or stumbles after the pause is
                // noticed.
                EXPECT_EQ(longest, 0) << "second long gap at frame " << f;
                longest = gap;
            } else {
                EXPECT_EQ(gap, 2) << "frame " << f;
            }
        }
        EXPECT_GE(longest, lengths[run]);
    }
}

// A player who waits on the grid until the race clock nearly fills its 16
// bits, then drives: the laps the clock cannot hold are no records, neither
// the player's own nor the course's.
TEST_F(RaceLoop, TimesPastTheRaceClocksRangeAreNoRecords) {
    // From 64650 the clock has 885 ticks left up to 65535, and at two ticks a frame that is about
    // 440 frames of driving.
    constexpr uint16_t DRIVE_FROM = 64650;  // the first lap ends past 65535
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(0));
    const int16_t course = first_course();
    // A copy, whereas after below is a reference into the same table; with two references the
    // comparisons would hold whatever the race wrote.
    const CourseRecord before = course_table[course];
    m.trace_off();
    m.host.keys = [](uint64_t) -> std::vector<uint8_t> {
        // Asked anew on each call from the live globals. Until a frame has run and the clock has
        // reached DRIVE_FROM the player holds no key, so the car stays on the grid.
        if (race_frame > 0 && race_clock >= DRIVE_FROM) return pilot_keys();
        return {};
    };
    ASSERT_EQ(run_race(course, 0, RACE_LIVE, VIEW_PLAYER), 0);
    const CourseRecord& after = course_table[course];
    EXPECT_EQ(car_table[0].lap, course_table[course].race_laps + 1u);
    EXPECT_EQ(after.record_lap, before.record_lap);
    EXPECT_EQ(after.best_lap, before.best_lap);
    EXPECT_EQ(after.record_total, before.record_total);
    EXPECT_EQ(after.best_total, before.best_total);
    for (int l = 0; l <= LAPS_MAX; ++l) {
        EXPECT_EQ(after.record_by_lap[l], before.record_by_lap[l]) << "lap " << l;
        EXPECT_EQ(after.best_by_lap[l], before.best_by_lap[l]) << "lap " << l;
    }
}

// A folder or a named pipe where the race's replay file goes: the save
// fails, says which file and why, and the book is still saved.
TEST_F(RaceLoop, AReplayPlaceHeldByNoFileIsSaidWhenTheSaveFails) {
    const struct {
        const char* name;
        bool folder;  // else a named pipe
        const char* reason;
    } cases[] = {{"folder", true, "Is a directory"}, {"pipe", false, "not a regular file"}};
    for (const auto& c : cases) {
        RaceMachine m(test_name() + c.name);
        ASSERT_TRUE(m.start_up(0));
        const std::filesystem::path replay = m.dir() / "zoltvtr.000";
        if (c.folder)
            std::filesystem::create_directory(replay);
        else
            ASSERT_EQ(::mkfifo(replay.c_str(), 0644), 0);
        std::vector<std::string> said;
        // The sink keeps each line the machine reports. The comparison with a list of one line
        // further down fails for a missing message and also for a second one.
        m.machine().dos().set_failure_sink([&](const std::string& line) { said.push_back(line); });
        m.trace_off();
        ScriptedPlayer player;
        m.host.keys = std::ref(player);
        EXPECT_EQ(run_race(first_course(), 0, RACE_LIVE, VIEW_PLAYER), ERR_RACE_FAILED) << c.name;
        EXPECT_EQ(said, std::vector<std::string>{"cannot delete " + replay.string() + ": " + c.reason}) << c.name;
        EXPECT_EQ(record_book_load(beside_program("zolt.dat")), 0) << c.name;
    }
}

TEST_F(RaceLoop, QuitFromThePauseKeepsTheReplayFileAndSavesTheBook) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(1));
    const int16_t course = first_course();
    ScriptedPlayer player;
    player.at_frame(50, quit_phases());
    m.host.keys = std::ref(player);
    const auto book = m.dir() / "zolt.dat";
    const auto before = std::filesystem::last_write_time(book);
    ASSERT_EQ(run_race(course, 1, RACE_LIVE, VIEW_PLAYER), 0);
    // A race left by quitting puts no replay file on the disk, although the cursor shows that at
    // least 50 steps had gone into the buffer.
    EXPECT_EQ(replay_files_present(), 0u);
    EXPECT_GE(replay_cursor, 50u);
    // Equal times are accepted, because two writes within one step of the file system's clock
    // carry the same stamp.
    EXPECT_GE(std::filesystem::last_write_time(book), before);
    EXPECT_EQ(m.trace.back(), "end result=0");
    // The START row lists all eight cars of the table by grid slot.
    for (int16_t k = 0; k < CAR_COUNT; ++k)
        EXPECT_EQ(ranking_table[RANK_ROW_START][course_table[course].start_slot[k] - 1], k);
}

TEST_F(RaceLoop, ViewOfACarThatDoesNotRaceFollowsThePlayer) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(1));
    ScriptedPlayer player;
    player.at_frame(30, quit_phases());
    m.host.keys = std::ref(player);
    // View 5 asks for a car beyond the single opponent. The trace line must then show view 0, and
    // the camera must stand at car 0's y on the current page.
    ASSERT_EQ(run_race(first_course(), 1, RACE_REPLAY, 5), 0);
    EXPECT_EQ(m.trace.front(), "race course=" + std::to_string(first_course()) + " opponents=1 live=0 view=0");
    EXPECT_EQ(race_state.view_y[race_state.page], car_table[0].y[race_state.page]);
}

TEST_F(RaceLoop, MissingCourseFilesGiveTheirResultCodes) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(0));
    const uint16_t present = course_maps_present();
    int16_t missing = -1;
    // Stops at the lowest course whose bit is clear. The test needs such a course, hence the
    // ASSERT before missing is used as a course number.
    for (int16_t c = 0; c < COURSE_COUNT && missing < 0; ++c)
        if (!(present & (1u << c))) missing = c;
    ASSERT_GE(missing, 0);
    EXPECT_EQ(run_race(missing, 0, RACE_LIVE, VIEW_PLAYER), ERR_FILE_MISSING);
    EXPECT_EQ(m.trace.back(), "end result=-2");
}

}  // namespace

namespace {

TEST_F(RaceLoop, ShiftWithEscEndsTheProgramAfterSavingTheBook) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(1));
    ScriptedPlayer player;
    player.at_frame(40, {{4, {key_codes::ESC, key_codes::SHIFT}}});
    m.host.keys = std::ref(player);
    const auto book = m.dir() / "zolt.dat";
    // The book is deleted beforehand, so its presence after the run proves that it was written on
    // the way out.
    std::filesystem::remove(book);
    try {
        run_race(first_course(), 1, RACE_LIVE, VIEW_PLAYER);
        // This way out is an exception and not a return value: DosExit unwinds through run_race
        // with the exit code. Reaching this line means that the keys did not end the program.
        FAIL() << "run_race returned";
    } catch (const pc98::DosExit& exit) {
        EXPECT_EQ(exit.code, 0);
    }
    EXPECT_TRUE(std::filesystem::exists(book));
    EXPECT_EQ(replay_files_present(), 0u);
}

}  // namespace

namespace {

TEST_F(RaceLoop, FixedCameraStartsOnTheLineAndMovesSixteenPerFrameWithUp) {
    RaceMachine m(test_name());
    ASSERT_TRUE(m.start_up(2));
    const int16_t course = first_course();
    ScriptedPlayer player;
    player.pilot = false;
    player.at_frame(10, {{40, {key_codes::UP}}});
    player.at_frame(60, quit_phases());
    m.host.keys = std::ref(player);
    std::vector<int32_t> camera;
    m.machine().debug_port().set_sink([&](std::string_view line) {
        // Whole map heights are added to y so that crossing the map's edge is an ordinary step.
        // With a height of 1024, going from wrap 0, y 0 to wrap -1, y 1008 gives 0 and then -16,
        // where y alone would jump by 1008.
        if (line.rfind("frame ", 0) == 0)
            camera.push_back(int32_t(race_state.view_wraps[race_state.page]) * map_height() +
                             race_state.view_y[race_state.page]);
    });
    ASSERT_EQ(run_race(course, 2, RACE_REPLAY, VIEW_CONTROL_LINE), 0);
    ASSERT_GT(camera.size(), 50u);
    EXPECT_EQ(camera.front(), course_table[course].line_y);
    int moves = 0;
    for (size_t f = 1; f < camera.size(); ++f) {
        const int32_t step = camera[f] - camera[f - 1];
        // Up lowers y, so a frame either stands still or moves by exactly -16; a double step or a
        // move back down fails.
        EXPECT_TRUE(step == 0 || step == -16) << "frame " << f << " moved " << step;
        moves += step != 0;
    }
    EXPECT_GE(moves, 15);
}

}  // namespace
