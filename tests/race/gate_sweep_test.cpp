// Every level gate of every course with an overlay, crossed upwards and
// downwards at every x of its range and of the 16 dots beyond each end,
// straight and slanted by one or two steering steps, at a crawl and at full
// speed, from each of the 16 dots before its line and from every level a car
// can stand at there: with the throttle held, the car is never left standing
// for 200 frames at a place that no direction would let it leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "course/course_map.h"
#include "race/car_motion.h"
#include "screen/game_clocks.h"
#include "support/race_machine.h"

namespace {

constexpr int16_t BEYOND_END = 16;     // dots swept beyond each end of a gate
constexpr int16_t START_DOTS = 16;     // start 1..16 dots before the line: every phase of a frame's step
constexpr int16_t SLANT_STEPS = 2;     // steering steps either side of straight
constexpr int16_t GOT_AWAY = 32;       // this far past the line, the car has crossed
constexpr uint32_t STAND_LIMIT = 200;  // frames standing that count as held
constexpr uint32_t RUN_FRAMES = 400;   // ample for a crossing, with a stand
constexpr int16_t CRAWL = 4;           // a dot a frame on the road
constexpr int16_t ESCAPE_SPEED = 8;    // two dots a frame: a move that shows
constexpr uint16_t UP = 64, DOWN = 192;

struct Crossing {
    int16_t x, y;  // start
    uint16_t heading;
    bool up;
    int16_t speed;
    int16_t level;
    int16_t line_y;
};

std::string describe(int16_t course, int16_t gate, const Crossing& c) {
    return "course " + std::to_string(course) + " gate " + std::to_string(gate) + " from " + std::to_string(c.x) + "," +
           std::to_string(c.y) + " heading " + std::to_string(c.heading) + " at speed " + std::to_string(c.speed) +
           " on level " + std::to_string(c.level);
}

// A place a car of that level can stand: not in a wall cell, nor within the
// probe radius of one's centre.
bool car_can_stand(int16_t course, int16_t x, int16_t y, int16_t level) {
    for (int dr = -1; dr <= 1; ++dr)
        for (int dk = -1; dk <= 1; ++dk) {
            const int16_t cx = int16_t((x / TILE_SIZE + dk) * TILE_SIZE + TILE_SIZE / 2);
            const int16_t cy = int16_t((y / TILE_SIZE + dr) * TILE_SIZE + TILE_SIZE / 2);
            if ((cell_code(course, cx, cy, level) >> 6) != CLASS_WALL) continue;
            const int dx = cx - x, dy = cy - y;
            if ((dr == 0 && dk == 0) || dx * dx + dy * dy <= PROBE_RADIUS * PROBE_RADIUS) return false;
        }
    return true;
}

// The crossings of gate g: levels from -d to d, d the largest level change
// of the overlay's gates, which covers both outcomes of every gate.
std::vector<Crossing> crossings_of(int16_t course, const OverlayRecord& ov, int16_t g, int16_t full_speed) {
    int16_t highest = 0;
    for (int16_t i = 0; i < ov.gate_count; ++i)
        highest = std::max<int16_t>(highest, int16_t(std::abs(ov.gate_delta[i])));
    std::vector<Crossing> out;
    const int16_t line = ov.gate_y[g];
    for (int16_t x = int16_t(ov.gate_x_min[g] - BEYOND_END); x <= ov.gate_x_max[g] + BEYOND_END; ++x)
        for (const bool up : {true, false})
            for (int16_t slant = -SLANT_STEPS; slant <= SLANT_STEPS; ++slant)
                for (const int16_t speed : {CRAWL, full_speed})
                    for (int16_t level = int16_t(-highest); level <= highest; ++level)
                        for (int16_t dots = 1; dots <= START_DOTS; ++dots) {
                            // A line is crossed upwards from y >= line, downwards from y < line.
                            const int16_t y = up ? int16_t(line + dots - 1) : int16_t(line - dots);
                            if (!car_can_stand(course, x, y, level)) continue;
                            const uint16_t heading = uint16_t((up ? UP : DOWN) + slant * STEER_STEP);
                            out.push_back({x, y, heading, up, speed, level, line});
                        }
    return out;
}

// Whether car 0, standing, can get away at all: pointed in any of the 32
// directions and driven one frame on page c, it moves and hits no wall.
bool can_get_away(int16_t course, int16_t c) {
    const CarRecord standing = car_table[0];
    CarRecord& car = car_table[0];
    uint16_t fastest = NO_TIME;
    bool away = false;
    for (uint16_t heading = 0; heading < 256 && !away; heading = uint16_t(heading + STEER_STEP)) {
        car = standing;
        car.heading = car.steer = heading;
        car.speed = ESCAPE_SPEED;
        car.rebound = car.skid = car.spin = 0;
        input_bits = 0;
        update_car(course, 0, fastest, 0, c);
        away = car.rebound == 0 && (car.x[c] != standing.x[1 - c] || car.y[c] != standing.y[1 - c]);
    }
    car = standing;
    return away;
}

// Car 0 driven from the crossing's start with the throttle held: whether it
// is left standing STAND_LIMIT frames before it gets away from the line, at
// a place no direction lets it leave.
bool held_for_good(int16_t course, const CarRecord& model, const Crossing& c) {
    CarRecord& car = car_table[0];
    car = model;
    init_car(0, course);
    car.x[0] = car.x[1] = c.x;
    car.y[0] = car.y[1] = c.y;
    car.level[0] = car.level[1] = c.level;
    car.heading = car.steer = c.heading;
    car.speed = c.speed;
    uint16_t fastest = NO_TIME;
    uint32_t standing = 0;
    for (uint32_t frame = 0; frame < RUN_FRAMES; ++frame) {
        const int16_t d = int16_t(frame & 1), p = int16_t(1 - d);
        input_bits = IN_ACCEL;
        update_car(course, 0, fastest, 0, d);
        const int16_t past = c.up ? int16_t(c.line_y - car.y[d]) : int16_t(car.y[d] - c.line_y);
        if (past >= GOT_AWAY) return false;
        standing = car.x[d] == car.x[p] && car.y[d] == car.y[p] ? standing + 1 : 0;
        if (standing >= STAND_LIMIT) return !can_get_away(course, p);
    }
    return false;
}

TEST(GateSweep, NoCarCrossingAGateIsHeldForGood) {
    if (!RaceMachine::data_built()) GTEST_SKIP() << "the program and its data are not built";
    RaceMachine m("gate_sweep");
    ASSERT_TRUE(m.start_up(0));
    const CarRecord book_car = car_table[0];
    race_clock = 1000;  // long after the go light

    size_t swept = 0, held = 0;
    std::vector<std::string> examples;
    const uint16_t present = course_maps_present();
    for (int16_t course = 0; course < COURSE_COUNT; ++course) {
        const CourseRecord& rec = course_table[course];
        if (!(present & (1u << course)) || rec.overlay_count <= 0) continue;
        ASSERT_EQ(load_course_map(course), 0) << course;
        for (int16_t i = 0; i < rec.overlay_count; ++i)
            for (int16_t g = 0; g < rec.overlays[i].gate_count; ++g)
                for (const Crossing& c : crossings_of(course, rec.overlays[i], g, book_car.top_speed)) {
                    ++swept;
                    if (held_for_good(course, book_car, c) && ++held <= 5) examples.push_back(describe(course, g, c));
                }
        release_overlay_maps(course);
    }
    car_table[0] = book_car;
    EXPECT_GT(swept, 0u) << "no course has a gate";
    EXPECT_EQ(held, 0u) << "of " << swept << " crossings, " << held
                        << " left the car held for good, among them: " << testing::PrintToString(examples);
}

}  // namespace
