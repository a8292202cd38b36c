#pragma once
// A prepared machine, on the game's globals as a new process has them, with
// a plain open course in memory: 64 rows of road (map height 1024), no
// overlays, control line at y 512, three laps, and the car table's first
// four cars at rest.
#include <gtest/gtest.h>

#include <cstring>

#include "course/course_map.h"
#include "course/track_points.h"
#include "dos/dos_machine.h"
#include "input/input.h"
#include "machine/machine.h"
#include "race/car_motion.h"
#include "race/laps.h"
#include "records/record_book.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "shell/game_reset.h"

class RaceFixture : public ::testing::Test {
protected:
    static constexpr int16_t COURSE = 0;

    void SetUp() override {
        game_reset();
        map_rows = 64;
        CourseRecord& rec = course_table[COURSE];
        rec.race_laps = 3;
        rec.line_x_min = 100;
        rec.line_x_max = 500;
        rec.line_y = 512;
        for (int16_t s = 0; s < 8; ++s) {
            rec.start_slot[s] = int16_t(s + 1);
            rec.grid_pos[s] = GridPos{int16_t(200 + 40 * s), int16_t(540 + 20 * s)};
            rec.grid_dir[s] = 64;
        }
        clear_records(rec);
        for (int16_t k = 0; k < CAR_COUNT; ++k) {
            CarRecord& car = car_table[k];
            car.car_number = int16_t(k + 1);
            car.top_speed = 60;
            car.speed_cap = 60;
            for (int16_t& a : car.accel_table) a = 3;
            init_car(k, COURSE);
        }
        race_clock = 100;
        std::memset(ranking_table, 0xFF, sizeof(ranking_table));
    }

    static void clear_records(CourseRecord& rec) {
        rec.record_lap = rec.best_lap = rec.record_total = rec.best_total = NO_TIME;
        for (uint16_t& t : rec.record_by_lap) t = NO_TIME;
        for (uint16_t& t : rec.best_by_lap) t = NO_TIME;
        rec.best_rank = BEST_RANK_NONE;
    }

    // Car k on page c at (x, y) with the other page holding the same.
    static void place(int16_t k, int16_t x, int16_t y) {
        CarRecord& car = car_table[k];
        car.x[0] = car.x[1] = x;
        car.y[0] = car.y[1] = y;
    }

    // Sets the wall class of the map cell holding (x, y).
    static void set_cell_class(int16_t x, int16_t y, uint8_t cls) {
        course_map[(wrap_y(y) / 16) * MAP_COLUMNS + x / 16] = uint8_t(cls << 6);
    }

    uint16_t fastest_lap = NO_TIME;
    pc98::DosMachine machine;
};
