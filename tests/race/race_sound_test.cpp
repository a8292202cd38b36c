// The race's sound on the plain test course with the FM board: which cars
// are heard from the camera, how loud by their distance, the load and the
// ground in the engine's note, when a frame counts as a wall hit, and the
// finish sting.
#include "race/race_sound.h"

#include <gtest/gtest.h>

#include "course/course_view.h"
#include "machine/fm_board.h"
#include "machine/ssg.h"
#include "race/race_loop.h"
#include "race_fixture.h"
#include "sound/sound.h"

namespace {

using pc98::FmBoard;
using pc98::Ssg;

constexpr uint8_t kNoiseOffA = 0x08, kNoiseOffB = 0x10;  // register 07h
constexpr int16_t CAMERA_Y = 600;

class RaceSound : public RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        sound_init();
        race_state.view_y[0] = race_state.view_y[1] = CAMERA_Y;
    }

    // Car k at `distance` pixels below the camera, at `speed`.
    static void drive(int16_t k, int16_t distance, int16_t speed) {
        place(k, 320, int16_t(CAMERA_Y + distance));
        car_table[k].speed = speed;
    }

    // One frame of the race's sound on page 0 and of the driver.
    void frame(int16_t view, int16_t opponents) {
        race_sound_frame(COURSE, opponents, view, 0);
        sound_frame();
    }
    void frames(int16_t view, int16_t opponents, int n) {
        for (int i = 0; i < n; ++i) frame(view, opponents);
    }

    uint8_t reg(uint8_t n) { return machine.fm_board()->reg(n); }
    uint8_t level(int c) { return reg(uint8_t(Ssg::kLevelA + c)) & 0x0F; }
    double tone_hz(int c) {
        const int tp = reg(uint8_t(2 * c)) | (reg(uint8_t(2 * c + 1)) & 0x0F) << 8;
        return double(Ssg::kMasterClock) / (64.0 * tp);
    }
};

TEST_F(RaceSound, TheFollowedCarOrNoneFromTheControlLine) {
    EXPECT_EQ(followed_car(0, 3), 0);
    EXPECT_EQ(followed_car(2, 3), 2);
    EXPECT_EQ(followed_car(3, 3), 3);
    EXPECT_EQ(followed_car(8, 3), -1);  // the control line
    EXPECT_EQ(followed_car(8, 0), -1);
}

TEST_F(RaceSound, TheBrakeWinsOverTheThrottle) {
    EXPECT_EQ(load_in(IN_ACCEL), LOAD_THROTTLE);
    EXPECT_EQ(load_in(InputBits(IN_ACCEL | IN_LEFT)), LOAD_THROTTLE);
    EXPECT_EQ(load_in(InputBits(IN_ACCEL | IN_BRAKE)), LOAD_BRAKE);
    EXPECT_EQ(load_in(0), LOAD_COAST);
}

// From the control line the nearest car is heard on A, the next on C
// quieter; once every car is off screen the engines are faint.
TEST_F(RaceSound, FromTheControlLineTheNearestCarsAreHeardByTheirDistance) {
    drive(0, 300, 60);
    drive(1, 20, 10);
    race_sound_before(1);
    frames(VIEW_CONTROL_LINE, 1, 8);
    EXPECT_LT(tone_hz(0), 110) << "car 1, slow, on A";
    EXPECT_GT(tone_hz(2), 150) << "car 0, fast, on C";
    const uint8_t near_level = level(0);
    EXPECT_LE(level(2), near_level - 6);
    drive(1, -380, 10);
    frames(VIEW_CONTROL_LINE, 1, 8);
    EXPECT_GT(tone_hz(0), 150) << "car 0 is the nearer now";
    EXPECT_LE(level(0), near_level - 6);
    EXPECT_LE(level(2), near_level - 6);
}

// Following a car: it is heard at full level; pulling, rolling and on grass.
TEST_F(RaceSound, TheFollowedCarsEngineFollowsItsControlsAndTheGround) {
    drive(2, 0, 40);
    race_sound_before(2);
    race_sound_controls(2, IN_ACCEL);
    frames(2, 2, 4);
    const uint8_t pulling = level(0);
    const double pull_hz = tone_hz(0);
    race_sound_controls(2, 0);
    frames(2, 2, 4);
    EXPECT_LT(level(0), pulling);
    EXPECT_LT(tone_hz(0), pull_hz);
    EXPECT_TRUE(reg(Ssg::kMixer) & kNoiseOffA);
    car_table[2].speed_cap = int16_t(car_table[2].top_speed / 4);
    frames(2, 2, 1);
    EXPECT_FALSE(reg(Ssg::kMixer) & kNoiseOffA) << "grass rumbles";
}

TEST_F(RaceSound, AWallHitTurnsTheSpeedRoundTheReboundsDecayDoesNot) {
    const struct {
        int16_t speed_before, rebound_before;
        int16_t speed, rebound;
        bool hit;
    } kCases[] = {
        {40, 0, -40, 1, true},    // into the wall
        {-20, 1, 20, 1, true},    // into a wall again while rebounding
        {-40, 1, -36, 1, false},  // the rebound slowing down
        {-2, 1, 0, 0, false},     // and ending
        {40, 0, 42, 0, false},    // driving on
    };
    for (const auto& c : kCases) {
        sound_init();
        CarRecord& car = car_table[1];
        drive(1, 0, c.speed_before);
        car.rebound = c.rebound_before;
        race_sound_before(1);
        car.speed = c.speed;
        car.rebound = c.rebound;
        race_sound_controls(1, IN_ACCEL);
        frame(1, 1);
        const bool thump = !(reg(Ssg::kMixer) & kNoiseOffB) && level(1) != 0;
        EXPECT_EQ(thump, c.hit) << "speed " << c.speed_before << " -> " << c.speed << ", rebound " << c.rebound_before
                                << " -> " << c.rebound;
        EXPECT_NE(level(0), 0) << "the engine";
    }
}

// Car 0's last crossing of the line: the finish sting, the brighter one
// when it is first in the goal row.
TEST_F(RaceSound, ThePlayersLastCrossingSoundsTheFinish) {
    const uint16_t laps = course_table[COURSE].race_laps;
    for (const bool first : {true, false}) {
        sound_init();
        drive(0, 0, 50);
        drive(1, 30, 50);
        car_table[0].lap = laps;
        race_sound_before(1);
        car_table[0].lap = uint16_t(laps + 1);
        ranking_table[RANK_ROW_GOAL][0] = first ? 0 : 1;
        frame(0, 1);
        EXPECT_NEAR(tone_hz(2), first ? 1046.5 : 784.0, 10) << (first ? "first" : "not first");
        for (int f = 0; f < 60; ++f) {
            race_sound_before(1);
            frame(0, 1);
        }
        EXPECT_LT(tone_hz(2), 300) << "once: car 1's engine again";
    }
}

}  // namespace
