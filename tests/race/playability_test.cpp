// Every course raced with every car of the book driven by the pilot: all
// cars finish, none stands still against a wall, lap times stay sensible.
// The cars race four at a time without pictures, frame by frame in the race
// loop's order of car work, until every one of them has finished.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "course/course_map.h"
#include "course/track_points.h"
#include "race/car_motion.h"
#include "race/laps.h"
#include "race/opponent.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "support/race_machine.h"

namespace {

constexpr uint32_t FRAME_LIMIT = 20000;  // 23 minutes of racing
constexpr uint32_t STAND_LIMIT = 85;     // 3 seconds of frames
constexpr int32_t STAND_RADIUS = 32;     // a car that stays this close has not got away
// Frames advance two ticks, so frames 1 to 86 run with race_clock at 0 and frame 87 is the first
// to show 2.
constexpr uint16_t GO_TICKS = 172;       // the go light's frame
// Clock ticks, 57 to the second: a lap must take between 855 and 3420 of them.
constexpr uint16_t LAP_MIN = 15 * 57;
constexpr uint16_t LAP_MAX = 60 * 57;

struct CarFigures {
    bool finished = false;
    uint32_t longest_stand = 0;  // frames spent within STAND_RADIUS of one place
    int16_t stand_x = 0, stand_y = 0, stand_target = 0;
    // Starting values that the first measured lap replaces; a car that does not finish keeps them,
    // so its printed lap times mean nothing.
    uint16_t lap_min = NO_TIME, lap_max = 0;
};

// Races cars 0..3 on the course; the car table holds the four in slots 0..3.
void race_without_pictures(int16_t course, CarFigures (&figures)[4]) {
    const int16_t count = 3;
    // Bytes of 0xFF make every entry -1, the mark of an empty place in a row.
    std::memset(ranking_table, 0xFF, sizeof(ranking_table));
    for (int16_t k = 0; k <= count; ++k) init_car(k, course);
    race_clock = tick_total = 0;
    uint16_t fastest = NO_TIME;
    int16_t page = 0;
    int32_t anchor_x[4] = {}, anchor_y[4] = {};
    uint32_t stand[4] = {};
    const uint16_t laps = course_table[course].race_laps;

    for (uint32_t frame = 0; frame < FRAME_LIMIT; ++frame) {
        // Both clocks are 16 bits wide: FRAME_LIMIT frames reach 40000 ticks, but a limit above
        // 32767 frames would let them wrap.
        race_clock = uint16_t(race_clock + 2);
        tick_total = uint16_t(tick_total + 2);
        if (tick_total <= GO_TICKS) race_clock = 0;
        // Page e holds the frame just done and d receives the new one. Until update_car fills d,
        // the places there are two frames old, and those are what advance_target and ai_drive are
        // given.
        const int16_t e = page, d = int16_t(1 - page);
        page = d;
        for (int16_t k = 0; k <= count; ++k) {
            // The seam step below changes the count by one on page d only, so it has to start from
            // the latest count, not from the one d held two frames ago.
            car_table[k].wraps[d] = car_table[k].wraps[e];
            car_table[k].drawn[e] = 1;
            advance_target(k, d);
        }
        input_bits = 0;
        for (int16_t k = 0; k <= count; ++k) {
            // input_bits is shared by all cars, so each car's controls must be set and used up
            // before the next car's turn.
            ai_drive(k, d);
            // The player's car waits for the go light, as a player would.
            if (k == 0 && race_clock == 0) input_bits = 0;
            // This has to follow ai_drive, which would otherwise overwrite the brake it sets.
            if (car_table[k].flying_start) penalty_stop(k);
            // Replay mode still counts laps and the fastest lap but leaves the course records
            // untouched.
            update_car(course, k, fastest, RACE_REPLAY, d);
        }
        bool all_done = true;
        for (int16_t k = 0; k <= count; ++k) {
            CarRecord& car = car_table[k];
            // The count and the wrapped y change together, so abs_y below runs on smoothly across
            // the seam. On a map 1000 high, y -3 becomes 997 and wraps goes from 0 to -1: -1000 +
            // 997 is still -3.
            if (car.y[d] < 0) {
                car.wraps[d] -= 1;
                car.y[d] = wrap_y(car.y[d]);
            }
            if (car.y[d] >= map_height()) {
                car.wraps[d] += 1;
                car.y[d] = wrap_y(car.y[d]);
            }
            const bool done = car.lap > laps;
            // Waiting for the start and serving the flying start penalty, which begins only after
            // lap 1, are rightful stops and must not count as standing.
            const bool racing = !done && race_clock > car.start_delay && !(car.flying_start && car.lap > 1);
            const int32_t abs_y = car.wraps[d] * map_height() + car.y[d];
            const int32_t dx = car.x[d] - anchor_x[k], dy = abs_y - anchor_y[k];
            // The anchor moves only when the car gets more than 32 dots from it, so a car shaking
            // to and fro at a wall still counts as standing: 32 dots off gives 1024 and counts on,
            // 33 gives 1089 and starts afresh.
            if (!racing || dx * dx + dy * dy > STAND_RADIUS * STAND_RADIUS) {
                stand[k] = 0;
                anchor_x[k] = car.x[d];
                anchor_y[k] = abs_y;
            } else if (++stand[k] > figures[k].longest_stand) {
                figures[k].longest_stand = stand[k];
                figures[k].stand_x = car.x[d];
                figures[k].stand_y = car.y[d];
                figures[k].stand_target = car.target;
            }
            all_done = all_done && done;
        }
        // Cars already home are driven on until the last one finishes.
        if (all_done) break;
    }
    for (int16_t k = 0; k <= count; ++k) {
        const CarRecord& car = car_table[k];
        figures[k].finished = car.lap > laps;
        for (uint16_t l = 1; l <= laps && figures[k].finished; ++l) {
            // Lap clocks are running totals, so a lap is the difference of neighbours: 950 and
            // 1850 make a lap of 900 ticks. Unfinished cars are left out because their later
            // entries may hold no time.
            const uint16_t t = uint16_t(car.lap_clock[l] - car.lap_clock[l - 1]);
            if (t < figures[k].lap_min) figures[k].lap_min = t;
            if (t > figures[k].lap_max) figures[k].lap_max = t;
        }
    }
}

TEST(Playability, EveryCarFinishesEveryCourseWithoutStandingAtAWall) {
    if (!RaceMachine::data_built()) GTEST_SKIP() << "the program and its data are not built";
    RaceMachine m("playability");
    ASSERT_TRUE(m.start_up(3));
    CarRecord book_cars[CAR_COUNT];
    // Racing alters the table and reuses slots 0 to 3 for both groups, so each group starts from
    // this untouched copy, which also restores the table at the end.
    std::memcpy(book_cars, car_table, sizeof(book_cars));
    const uint16_t present = course_maps_present();
    ASSERT_NE(present, 0u);

    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        if (!(present & (1u << course))) continue;
        ASSERT_EQ(load_course_map(course), 0) << course;
        ASSERT_EQ(load_track_points(course), 0) << course;
        for (int group = 0; group < 2; ++group) {
            // Book car 6 races as group 1, slot 2. Cars 0 and 4 take slot 0 and so wait for the go
            // light.
            for (int16_t k = 0; k < 4; ++k) car_table[k] = book_cars[group * 4 + k];
            CarFigures figures[4];
            race_without_pictures(course, figures);
            for (int16_t k = 0; k < 4; ++k) {
                const CarFigures& f = figures[k];
                const int car = group * 4 + k;
                std::printf("course %2d car %d: %s laps %5.2f..%5.2f s, longest stand %u frames (target %d at %d,%d)\n",
                            course, car, f.finished ? "finished" : "DID NOT FINISH", f.lap_min / 57.0, f.lap_max / 57.0,
                            f.longest_stand, f.stand_target, f.stand_x, f.stand_y);
                EXPECT_TRUE(f.finished) << "course " << course << " car " << car;
                EXPECT_LE(f.longest_stand, STAND_LIMIT)
                    << "course " << course << " car " << car << " stood near track point " << f.stand_target << " at "
                    << f.stand_x << "," << f.stand_y;
                if (f.finished) {
                    EXPECT_GE(f.lap_min, LAP_MIN) << "course " << course << " car " << car;
                    EXPECT_LE(f.lap_max, LAP_MAX) << "course " << course << " car " << car;
                }
            }
        }
        release_overlay_maps(course);
    }
    std::memcpy(car_table, book_cars, sizeof(book_cars));
}

}  // namespace
