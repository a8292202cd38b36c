#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "shell/main_menu.h"
#include "shell/record_screens.h"
#include "shell/select.h"
#include "shell_fixture.h"
#include "support/course_list.h"

namespace {

using namespace shell_test;

// Maps of the listed courses.
class CourseSelect : public ShellScreen {
protected:
    CourseSelect() : maps(test_support::listed_course_numbers()) {
        for (int16_t k : maps) touch(test_support::course_file("zoltmap", k));
    }
    // The cases below need four courses with a map.
    void SetUp() override { ASSERT_GE(maps.size(), 4u) << test_support::course_list_path(); }
    LabelColours course(int i) { return label_centred_colours(64 + 16 * i, course_table[i].course_info); }
    bool has_map(int k) const { return std::find(maps.begin(), maps.end(), k) != maps.end(); }
    // The first course from k on that has a map, going round past the last.
    int16_t map_from(int k) const {
        for (int16_t m : maps)
            if (m >= k) return m;
        return maps.front();
    }
    // The courses above k without a map, in order.
    std::vector<int16_t> without_map_after(int k) const {
        std::vector<int16_t> out;
        for (int16_t i = int16_t(k + 1); i < COURSE_COUNT; ++i)
            if (!has_map(i)) out.push_back(i);
        return out;
    }

    const std::vector<int16_t> maps;  // in course order
};

TEST_F(CourseSelect, CursorVisitsOnlyCoursesWithAMapAndWraps) {
    const size_t n = maps.size();
    struct Case {
        uint16_t start;
        int ups, downs;
        int16_t chosen;
    };
    std::vector<Case> cases;
    for (size_t d = 1; d < n; ++d) cases.push_back({uint16_t(maps[0]), 0, int(d), maps[d]});
    cases.push_back({uint16_t(maps[n - 1]), 0, 1, maps[0]});  // wraps going down
    cases.push_back({uint16_t(maps[0]), 1, 0, maps[n - 1]});  // and going up
    cases.push_back({uint16_t(maps[n - 2]), 2, 0, maps[n - 4]});
    // A cursor on a course without a map moves forward on opening.
    for (int k = 0; k < COURSE_COUNT; ++k)
        if (!has_map(k)) cases.push_back({uint16_t(k), 0, 0, map_from(k)});
    for (const auto& c : cases) {
        course_cursor = c.start;
        Script s(host, now());
        s.taps(key_codes::UP, c.ups).taps(key_codes::DOWN, c.downs).tap({key_codes::Z});
        const std::string name =
            std::to_string(c.start) + " up " + std::to_string(c.ups) + " down " + std::to_string(c.downs);
        EXPECT_EQ(course_select(SELECT_FOR_PRACTICE), c.chosen) << name;
        EXPECT_EQ(course_cursor, uint16_t(c.chosen)) << name;
        // All the names are shown; those without a map in grey.
        int grey = 0;
        for (int i = 0; i < 16; ++i) {
            const LabelColours got = course(i);
            if (i == c.chosen)
                EXPECT_EQ(got, HIGHLIGHTED) << name << " course " << i;
            else
                EXPECT_TRUE(got == WHITE_LABEL || got == GREY_LABEL) << name << " course " << i << " " << got;
            grey += got == GREY_LABEL;
        }
        EXPECT_EQ(grey, COURSE_COUNT - int(n)) << name;
    }
}

TEST_F(CourseSelect, ReplayModeOffersOnlyCoursesWithMapAndReplay) {
    const int16_t a = maps[2], b = maps[3];  // replays of courses with a map
    const std::vector<int16_t> unmapped = without_map_after(b);
    ASSERT_GE(unmapped.size(), 2u);
    const int16_t no_map = unmapped[1];  // a replay but no map
    for (int16_t k : {a, b, no_map}) touch(test_support::course_file("zoltvtr", k));
    const struct {
        uint16_t start;
        int downs;
        int16_t chosen;
    } cases[] = {
        {uint16_t(maps[0]), 0, a}, {uint16_t(maps[0]), 1, b}, {uint16_t(maps[0]), 2, a}, {uint16_t(unmapped[0]), 0, a}};
    for (const auto& c : cases) {
        course_cursor = c.start;
        Script s(host, now());
        s.taps(key_codes::DOWN, c.downs).tap({key_codes::Z});
        EXPECT_EQ(course_select(SELECT_FOR_REPLAY), c.chosen) << c.start << " down " << c.downs;
    }
    EXPECT_EQ(course(b), WHITE_LABEL);
    EXPECT_EQ(course(maps[1]), GREY_LABEL);  // a map but no replay
    EXPECT_EQ(course(no_map), GREY_LABEL);   // a replay but no map
}

TEST_F(CourseSelect, NothingToReplayLeavesAtOnce) {
    // The main menu offers REPLAY, but the replay's course has no map.
    const std::vector<int16_t> unmapped = without_map_after(maps.front());
    ASSERT_FALSE(unmapped.empty());
    touch(test_support::course_file("zoltvtr", unmapped.front()));
    const int64_t start = machine.tick();
    EXPECT_EQ(course_select(SELECT_FOR_REPLAY), -1);
    EXPECT_LT(machine.tick() - start, 5);
}

TEST_F(CourseSelect, CancelAndEscGoBack) {
    const int16_t on = maps[1];
    const struct {
        std::vector<uint8_t> keys;
        bool swapped;
        int16_t result;
    } cases[] = {
        {{key_codes::X}, false, -1},
        {{key_codes::ESC}, false, -1},
        {{key_codes::Z, key_codes::X}, false, -1},  // both buttons at once: cancel wins
        {{key_codes::X}, true, on},                 // -r: brake confirms
        {{key_codes::Z}, true, -1},
    };
    for (const auto& c : cases) {
        game_options.confirm_mask = c.swapped ? IN_BRAKE : IN_ACCEL;
        game_options.cancel_mask = c.swapped ? IN_ACCEL : IN_BRAKE;
        course_cursor = uint16_t(on);
        Script(host, now()).tap(c.keys);
        EXPECT_EQ(course_select(SELECT_FOR_PRACTICE), c.result)
            << c.keys.size() << " " << int(c.keys[0]) << " " << c.swapped;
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
        s.taps(key_codes::UP, c.ups).taps(key_codes::DOWN, c.downs).tap({key_codes::Z});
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
    Script(host, now()).tap({key_codes::DOWN}).tap({key_codes::X});
    EXPECT_EQ(view_point_select(3), -1);
    EXPECT_EQ(view_cursor, 3u);
    Script(host, now()).tap({key_codes::Z});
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
    Script(host, start).tap({key_codes::DOWN}, hold, 6).tap({key_codes::ESC});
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
    for (int i = 0; i < COURSE_COUNT; ++i) touch(test_support::course_file("zoltmap", i));
    EXPECT_EQ(step_gaps(host, course_cursor, now(), 19 + 4 * 3 + 2, [] { course_select(SELECT_FOR_PRACTICE); }),
              (std::vector<uint64_t>{19, 4, 4, 4}));
    EXPECT_EQ(step_gaps(host, record_cursor, now(), 19 + 4 * 2 + 2, [] { record_list_select(); }),
              (std::vector<uint64_t>{19, 4, 4}));
    touch("zoltvtr.000");
    EXPECT_EQ(step_gaps(host, menu_cursor, now(), 18 + 6 * 3 + 2, [] { main_menu(); }),
              (std::vector<uint64_t>{18, 6, 6, 6}));
}

}  // namespace
