#include <gtest/gtest.h>

#include "shell/main_menu.h"
#include "shell/record_screens.h"
#include "shell/select.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

class CourseSelect : public ShellScreen {
protected:
    CourseSelect() {
        for (const char* name : {"zoltmap.000", "zoltmap.001", "zoltmap.003", "zoltmap.005", "zoltmap.014"})
            touch(name);
    }
    LabelColours course(int i) { return label_centred_colours(64 + 16 * i, course_table[i].course_info); }
};

TEST_F(CourseSelect, CursorVisitsOnlyCoursesWithAMapAndWraps) {
    const struct {
        uint16_t start;
        int ups, downs;
        int16_t chosen;
    } cases[] = {
        {0, 0, 1, 1},  {0, 0, 2, 3},  {0, 0, 3, 5}, {0, 0, 4, 14}, {14, 0, 1, 0},  // wraps going down
        {0, 1, 0, 14},                                                             // and going up
        {5, 2, 0, 1},  {7, 0, 0, 14},  // a cursor on a course without a map moves forward on opening
        {15, 0, 0, 0},
    };
    for (const auto& c : cases) {
        course_cursor = c.start;
        Script s(host, now());
        s.taps(KEY_UP, c.ups).taps(KEY_DOWN, c.downs).tap({KEY_Z});
        const std::string name =
            std::to_string(c.start) + " up " + std::to_string(c.ups) + " down " + std::to_string(c.downs);
        EXPECT_EQ(course_select(1), c.chosen) << name;
        EXPECT_EQ(course_cursor, uint16_t(c.chosen)) << name;
        // All sixteen names are shown; the eleven without a map in grey.
        int grey = 0;
        for (int i = 0; i < 16; ++i) {
            const LabelColours got = course(i);
            if (i == c.chosen)
                EXPECT_EQ(got, HIGHLIGHTED) << name << " course " << i;
            else
                EXPECT_TRUE(got == WHITE_LABEL || got == GREY_LABEL) << name << " course " << i << " " << got;
            grey += got == GREY_LABEL;
        }
        EXPECT_EQ(grey, 11) << name;
    }
}

TEST_F(CourseSelect, ReplayModeOffersOnlyCoursesWithMapAndReplay) {
    touch("zoltvtr.003");
    touch("zoltvtr.005");
    touch("zoltvtr.007");  // no map for course 7
    const struct {
        uint16_t start;
        int downs;
        int16_t chosen;
    } cases[] = {{0, 0, 3}, {0, 1, 5}, {0, 2, 3}, {6, 0, 3}};
    for (const auto& c : cases) {
        course_cursor = c.start;
        Script s(host, now());
        s.taps(KEY_DOWN, c.downs).tap({KEY_Z});
        EXPECT_EQ(course_select(0), c.chosen) << c.start << " down " << c.downs;
    }
    EXPECT_EQ(course(5), WHITE_LABEL);
    EXPECT_EQ(course(1), GREY_LABEL);  // a map but no replay
    EXPECT_EQ(course(7), GREY_LABEL);  // a replay but no map
}

TEST_F(CourseSelect, NothingToReplayLeavesAtOnce) {
    touch("zoltvtr.007");  // the main menu offers REPLAY, but course 7 has no map
    const int64_t start = machine.tick();
    EXPECT_EQ(course_select(0), -1);
    EXPECT_LT(machine.tick() - start, 5);
}

TEST_F(CourseSelect, CancelAndEscGoBack) {
    const struct {
        std::vector<uint8_t> keys;
        bool swapped;
        int16_t result;
    } cases[] = {
        {{KEY_X}, false, -1}, {{KEY_ESC}, false, -1}, {{KEY_Z, KEY_X}, false, -1},  // both buttons at once: cancel wins
        {{KEY_X}, true, 1},                                                         // -r: brake confirms
        {{KEY_Z}, true, -1},
    };
    for (const auto& c : cases) {
        game_options.confirm_mask = c.swapped ? IN_BRAKE : IN_ACCEL;
        game_options.cancel_mask = c.swapped ? IN_ACCEL : IN_BRAKE;
        course_cursor = 1;
        Script(host, now()).tap(c.keys);
        EXPECT_EQ(course_select(1), c.result) << c.keys.size() << " " << int(c.keys[0]) << " " << c.swapped;
    }
}

class ViewSelect : public ShellScreen {
protected:
    LabelColours car(int i) { return label_centred_colours(148 + 20 * i, car_table[i].car_name); }
};

TEST_F(ViewSelect, OnlyRacingCarsAndTheControlLineCanBeChosen) {
    const struct {
        int16_t opponents;
        uint16_t start;
        int ups, downs;
        int16_t chosen;
    } cases[] = {
        {0, 0, 0, 1, 8},  // no opponents: car 0 and the control line only
        {0, 0, 1, 0, 8},  // up from car 0 is the control line
        {0, 8, 0, 1, 0}, {0, 8, 1, 0, 0}, {0, 0, 0, 2, 0}, {3, 0, 0, 1, 1},
        {3, 3, 0, 1, 8}, {3, 8, 1, 0, 3}, {3, 0, 1, 0, 8}, {1, 8, 0, 4, 0},  // 8 -> 0 -> 1 -> 8 -> 0
        {0, 2, 0, 0, 0},  // a car that no longer races is not offered
    };
    for (const auto& c : cases) {
        view_cursor = c.start;
        Script s(host, now());
        s.taps(KEY_UP, c.ups).taps(KEY_DOWN, c.downs).tap({KEY_Z});
        const std::string name = "opponents " + std::to_string(c.opponents) + " from " + std::to_string(c.start) +
                                 " up " + std::to_string(c.ups) + " down " + std::to_string(c.downs);
        EXPECT_EQ(view_point_select(c.opponents), c.chosen) << name;
        EXPECT_EQ(view_cursor, uint16_t(c.chosen)) << name;
        for (int i = 0; i < 8; ++i) {
            const LabelColours want = i == c.chosen ? HIGHLIGHTED : i > c.opponents ? GREY_LABEL : WHITE_LABEL;
            EXPECT_EQ(car(i), want) << name << " car " << i;
        }
        const bool fixed = c.chosen == 8;
        EXPECT_EQ(label_centred_colours(84, "CONTROL LINE"), fixed ? HIGHLIGHTED : WHITE_LABEL) << name;
        EXPECT_EQ(label_at_x(80, 64), fixed ? HIGHLIGHTED : WHITE_LABEL) << name;   // FIX POINT
        EXPECT_EQ(label_at_x(80, 128), fixed ? WHITE_LABEL : HIGHLIGHTED) << name;  // TRACE CAR
    }
}

TEST_F(ViewSelect, CancelKeepsTheCursor) {
    view_cursor = 2;
    Script(host, now()).tap({KEY_DOWN}).tap({KEY_X});
    EXPECT_EQ(view_point_select(3), -1);
    EXPECT_EQ(view_cursor, 3u);
    Script(host, now()).tap({KEY_Z});
    EXPECT_EQ(view_point_select(3), 3);
}

}  // namespace

namespace {

using namespace shell_test;

// Ticks between the cursor movements while a direction is held.
std::vector<uint64_t> step_gaps(ScriptHost& host, const uint16_t& cursor, uint64_t start, int hold,
                                const std::function<void()>& screen) {
    std::vector<uint64_t> moves;
    uint16_t seen = cursor;
    host.watch = [&](uint64_t tick) {
        if (cursor != seen) moves.push_back(tick);
        seen = cursor;
    };
    Script(host, start).tap({KEY_DOWN}, hold, 6).tap({KEY_ESC});
    screen();
    host.watch = nullptr;
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < moves.size(); ++i) gaps.push_back(moves[i] - moves[i - 1]);
    return gaps;
}

class HeldDirection : public ShellScreen {};

TEST_F(HeldDirection, RepeatsAfterItsDelayInEachMenu) {
    // Lists read one tick per call: again after 19 calls, then every 4th.
    // The main menu reads three ticks per call: after 6 calls, then every 2nd.
    for (int i = 0; i < 16; ++i) touch("zoltmap.0" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    EXPECT_EQ(step_gaps(host, course_cursor, now(), 19 + 4 * 3 + 2, [] { course_select(1); }),
              (std::vector<uint64_t>{19, 4, 4, 4}));
    EXPECT_EQ(step_gaps(host, record_cursor, now(), 19 + 4 * 2 + 2, [] { record_list_select(); }),
              (std::vector<uint64_t>{19, 4, 4}));
    touch("zoltvtr.000");
    EXPECT_EQ(step_gaps(host, menu_cursor, now(), 18 + 6 * 3 + 2, [] { main_menu(); }),
              (std::vector<uint64_t>{18, 6, 6, 6}));
}

}  // namespace
