// The race's sound of the heard car on a fresh machine with the FM board:
// which car is heard, the throttle as the car uses it, and when a frame
// counts as a wall hit (channel B's noise burst).
#include "race/race_sound.h"

#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "machine/fm_board.h"
#include "machine/machine.h"
#include "machine/ssg.h"
#include "records/record_book.h"
#include "shell/game_reset.h"
#include "sound/sound.h"

namespace {

using pc98::FmBoard;
using pc98::Ssg;

constexpr uint8_t kNoiseOffB = 0x10;  // register 07h

TEST(RaceSound, TheWatchedCarIsHeardAndCarZeroFromTheControlLine) {
    EXPECT_EQ(heard_car(0, 3), 0);
    EXPECT_EQ(heard_car(2, 3), 2);
    EXPECT_EQ(heard_car(3, 3), 3);
    EXPECT_EQ(heard_car(8, 3), 0);  // the control line
    EXPECT_EQ(heard_car(8, 0), 0);
}

TEST(RaceSound, TheBrakeTakesTheThrottleAway) {
    EXPECT_TRUE(throttle_in(IN_ACCEL));
    EXPECT_TRUE(throttle_in(InputBits(IN_ACCEL | IN_LEFT)));
    EXPECT_FALSE(throttle_in(InputBits(IN_ACCEL | IN_BRAKE)));
    EXPECT_FALSE(throttle_in(0));
}

TEST(RaceSound, AWallHitTurnsTheSpeedRoundTheReboundsDecayDoesNot) {
    const struct {
        HeardCar before;
        int16_t speed, rebound;
        bool hit;
    } kCases[] = {
        {{40, 0}, -40, 1, true},    // into the wall
        {{-20, 1}, 20, 1, true},    // into a wall again while rebounding
        {{-40, 1}, -36, 1, false},  // the rebound slowing down
        {{-2, 1}, 0, 0, false},     // and ending
        {{40, 0}, 42, 0, false},    // driving on
    };
    pc98::DosMachine m;
    game_reset();
    for (const auto& c : kCases) {
        sound_init();
        CarRecord& car = car_table[1];
        car.speed = c.speed;
        car.rebound = c.rebound;
        car.skid = car.spin = 0;
        race_sound_frame(1, c.before, true);
        sound_frame();
        const FmBoard& fm = *m.fm_board();
        const bool burst = !(fm.reg(Ssg::kMixer) & kNoiseOffB) && fm.reg(Ssg::kLevelA + 1) != 0;
        EXPECT_EQ(burst, c.hit) << "speed " << c.before.speed << " -> " << c.speed << ", rebound " << c.before.rebound
                                << " -> " << c.rebound;
        EXPECT_NE(fm.reg(Ssg::kLevelA), 0) << "the engine";
    }
}

}  // namespace
