#include "race/opponent.h"

#include <cstring>

#include "graphics/vector_angle.h"
#include "race_fixture.h"

namespace {

class Pilot : public RaceFixture {
protected:
    // A target point 100 above the car in the given direction (vector_angle's).
    static TrackPoint point_in_direction(int16_t x, int16_t y, int wanted) {
        for (int dx = -200; dx <= 200; ++dx)
            if (vector_angle(100, dx) == wanted) return TrackPoint{int16_t(x + dx), int16_t(y - 100)};
        ADD_FAILURE() << "no point in direction " << wanted;
        return TrackPoint{x, y};
    }
    CarRecord& car = car_table[1];
};

TEST(AngleDiff, ReducesToMinus127To128) {
    struct Case {
        int16_t a, b, d;
    };
    const Case cases[] = {{0, 255, 1},    {255, 0, -1},   {128, 0, 128}, {0, 128, 128},
                          {64, 192, 128}, {200, 10, -66}, {10, 200, 66}, {74, 64, 10}};
    for (const Case& c : cases) EXPECT_EQ(angle_diff(c.a, c.b), c.d) << c.a << " - " << c.b;
}

TEST_F(Pilot, SteersOnlyWhenTheTargetIsEightOrMoreUnitsAside) {
    struct Case {
        int direction;
        InputBits bits;
    };
    const Case cases[] = {
        {64, IN_ACCEL},  // straight above
        {64 + 7, IN_ACCEL}, {64 + 10, IN_LEFT | IN_ACCEL}, {64 - 7, IN_ACCEL}, {64 - 10, IN_RIGHT | IN_ACCEL},
    };
    place(1, 320, 700);
    car.heading = 64;
    track_point_count = 1;
    for (const Case& c : cases) {
        track_points[0] = point_in_direction(320, 700, c.direction);
        input_bits = IN_ESC | IN_UP | 0x00C0;
        ai_drive(1, 0);
        EXPECT_EQ(input_bits, InputBits(c.bits | 0x00C0)) << "direction " << c.direction;
    }
}

TEST_F(Pilot, BrakesWhileSlidingAndAimsAcrossTheSeam) {
    track_point_count = 1;
    track_points[0] = TrackPoint{320, 1000};  // 40 above the car through the seam
    place(1, 320, 16);
    car.heading = 64;
    car.skid = 3;
    ai_drive(1, 1);
    EXPECT_EQ(input_bits, IN_BRAKE);
    car.skid = 0;
    car.heading = 192;  // travelling down: the target is behind, half a turn
    ai_drive(1, 1);
    EXPECT_TRUE(input_bits & (IN_LEFT | IN_RIGHT));
}

TEST_F(Pilot, TargetPassesWhenTheCarIsLevelAlongTheLegsMainAxis) {
    struct Case {
        TrackPoint previous, point;
        int16_t car_x, car_y;
        int16_t advanced;
    };
    const Case cases[] = {
        {{100, 500}, {400, 480}, 400, 100, 1},  // rightward leg, car far above: level in x
        {{100, 500}, {400, 480}, 399, 480, 0},
        {{400, 500}, {100, 480}, 100, 900, 1},  // leftward leg
        {{400, 500}, {100, 480}, 101, 480, 0},
        {{300, 600}, {310, 400}, 20, 400, 1},  // upward leg: level in y anywhere across
        {{300, 600}, {310, 400}, 310, 401, 0},
        {{300, 400}, {310, 600}, 600, 600, 1},  // downward leg
        {{300, 400}, {310, 600}, 310, 599, 0},
        {{300, 40}, {300, 1000}, 300, 1000, 1},  // upward leg across the seam
        {{300, 40}, {300, 1000}, 300, 10, 0},
    };
    track_point_count = 2;
    for (const Case& c : cases) {
        track_points[0] = c.previous;
        track_points[1] = c.point;
        car.target = 5;  // aims at point 1, after point 0
        place(1, c.car_x, c.car_y);
        advance_target(1, 0);
        EXPECT_EQ(car.target, 5 + c.advanced) << c.car_x << "," << c.car_y;
        // The same leg into point 0, after the last point round the chain.
        track_points[0] = c.point;
        track_points[1] = c.previous;
        car.target = 4;
        advance_target(1, 0);
        EXPECT_EQ(car.target, 4 + c.advanced) << c.car_x << "," << c.car_y << " into point 0";
    }
}

// A frame finds each car's sight once and hands it from the race order to
// the target's advance and the pilot: the same ranks, targets and controls
// as each step looking at the points itself, over chains of 1 to 6 points
// on short and long maps, cars on, beside and beyond their points, across
// the seam, with targets of any sign.
TEST_F(Pilot, StepsFromOneSightAreThoseFromThePoints) {
    uint32_t seed = 11;
    auto next = [&seed](uint32_t span) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % span;
    };
    const uint32_t heights[] = {25, 64, 512};
    const int16_t targets[] = {-32768, -7, -1, 0, 1, 2, 5, 32767};
    const int16_t offsets[] = {-300, -17, -1, 0, 1, 16, 400};
    for (int round = 0; round < 4000; ++round) {
        map_rows = heights[round % 3];
        const int16_t height = int16_t(map_height());
        track_point_count = uint16_t(1 + next(6));
        for (uint16_t i = 0; i < track_point_count; ++i) {
            const int16_t y = next(4) == 0 ? int16_t(next(3) * (height - 1) / 2) : int16_t(next(uint32_t(height)));
            track_points[i] = TrackPoint{int16_t(16 + next(608)), y};
        }
        const int16_t count = int16_t(next(8));
        const int16_t c = int16_t(next(2));
        for (int16_t k = 0; k <= count; ++k) {
            CarRecord& moving = car_table[k];
            moving.target = next(2) == 0 ? targets[next(8)] : int16_t(next(8));
            moving.lap = uint16_t(1 + next(2));
            moving.heading = uint16_t(next(256));
            moving.skid = int16_t(next(3) == 0);
            const TrackPoint& p = track_points[uint16_t(moving.target) % track_point_count];
            moving.x[c] = int16_t(p.x + offsets[next(7)]);
            moving.y[c] = int16_t(wrap_y(p.y + offsets[next(7)]));
        }
        CarRecord cars_before[CAR_COUNT];
        std::memcpy(cars_before, car_table, sizeof(car_table));

        update_ranks(count, c);
        InputBits fresh[CAR_COUNT];
        for (int16_t k = 0; k <= count; ++k) advance_target(k, c);
        for (int16_t k = 0; k <= count; ++k) {
            ai_drive(k, c);
            fresh[k] = input_bits;
        }
        CarRecord cars_fresh[CAR_COUNT];
        std::memcpy(cars_fresh, car_table, sizeof(car_table));

        std::memcpy(car_table, cars_before, sizeof(car_table));
        TrackSight sights[CAR_COUNT];
        for (int16_t k = 0; k <= count; ++k) sights[k] = track_sight(car_table[k], c);
        update_ranks_seen(count, c, sights);
        for (int16_t k = 0; k <= count; ++k) advance_target_seen(k, c, sights[k]);
        for (int16_t k = 0; k <= count; ++k) {
            ai_drive_seen(k, sights[k]);
            ASSERT_EQ(input_bits, fresh[k]) << "round " << round << " car " << k;
            const TrackSight now = track_sight(car_table[k], c);
            ASSERT_EQ(sights[k].at, now.at) << "round " << round << " car " << k;
            ASSERT_EQ(sights[k].dx, now.dx) << "round " << round << " car " << k;
            ASSERT_EQ(sights[k].dy, now.dy) << "round " << round << " car " << k;
        }
        ASSERT_EQ(std::memcmp(car_table, cars_fresh, sizeof(car_table)), 0) << "round " << round;
    }
}

}  // namespace
