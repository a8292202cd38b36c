#include "race/opponent.h"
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

}  // namespace
