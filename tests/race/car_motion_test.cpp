#include <vector>

#include "machine/bus.h"

#include "race_fixture.h"
#include "screen/game_clocks.h"

namespace {

class CarMotion : public RaceFixture {
protected:
    // One frame of car 0 on page c with the given control bits.
    void frame(int16_t c, InputBits bits) {
        input_bits = bits;
        update_car(COURSE, 0, fastest_lap, RACE_LIVE, c);
    }
    CarRecord& car = car_table[0];
};

struct SegmentCase {
    int16_t x0, y0, x1, y1, cx, cy, r;
    int16_t touched;
};

TEST(SegmentNearPoint, MeasuresTheDistanceToTheSegmentAndItsEnds) {
    const SegmentCase cases[] = {
        {0, 0, 0, 0, 3, 4, 5, 1},                                    // a point: distance 5
        {0, 0, 0, 0, 3, 4, 4, 0},     {0, 0, 20, 0, 10, 9, 9, 1},    // beside the middle
        {0, 0, 20, 0, 30, 0, 9, 0},                                  // beyond the end
        {0, 0, 20, 0, 28, 0, 9, 1},                                  // just within the end
        {20, 0, 0, 0, -8, 0, 9, 1},                                  // reversed x-major: beyond the far end
        {20, 0, 0, 0, -10, 0, 9, 0},  {0, 0, 3, -20, 0, -28, 9, 1},  // y-major, upward: near its end
        {0, 0, 3, -20, 9, -10, 9, 1}, {0, 0, 3, -20, 14, -10, 9, 0}, {0, 0, 3, -20, 0, 10, 9, 0},  // behind the start
    };
    for (const SegmentCase& c : cases)
        EXPECT_EQ(segment_near_point(c.x0, c.y0, c.x1, c.y1, c.cx, c.cy, c.r), c.touched)
            << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << " to " << c.cx << "," << c.cy << " r " << c.r;
}

TEST(SineTable, HasQuarterTurnsAndRepeatsTheFirstQuarter) {
    EXPECT_EQ(SINE_TABLE[0], 0);
    EXPECT_EQ(SINE_TABLE[64], 256);
    EXPECT_EQ(SINE_TABLE[128], 0);
    EXPECT_EQ(SINE_TABLE[192], -256);
    EXPECT_EQ(SINE_TABLE[32], 181);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(SINE_TABLE[256 + k], SINE_TABLE[k]);
}

struct GripCase {
    int16_t speed_before;  // coasting takes 1 before the steering step
    int lefts_in_history;
    int16_t skid_after;
    int16_t heading_turn;
};

TEST_F(CarMotion, SteeringKeepsGripUntilTheProductPassesTheLimit) {
    const GripCase cases[] = {
        {31, 2, 0, 8},  // sum -3 at speed 30: 90, grip, heading follows steer
        {51, 4, 1, 8},  // sum -5 at speed 50: 250, first slide step turns the heading too
        {49, 4, 0, 8},  // sum -5 at speed 48: 240, still grip
    };
    for (const GripCase& gc : cases) {
        init_car(0, COURSE);
        place(0, 320, 900);
        car.speed = gc.speed_before;
        for (int i = 0; i < gc.lefts_in_history; ++i) car.steer_history[i] = -1;
        car.steer_history_pos = uint16_t(gc.lefts_in_history);
        frame(1, IN_LEFT);
        EXPECT_EQ(car.skid, gc.skid_after) << gc.speed_before;
        EXPECT_EQ(car.steer, 72u);
        EXPECT_EQ(car.heading, uint16_t(64 + gc.heading_turn));
    }
}

TEST_F(CarMotion, SlideTurnsTheNoseTwiceAsFastAndBecomesASpinOnTheEleventhStep) {
    place(0, 320, 900);
    car.speed = 50;
    for (int16_t& h : car.steer_history) h = -1;
    for (int step = 1; step <= 10; ++step) {
        frame(1, IN_LEFT | IN_ACCEL);
        ASSERT_EQ(car.skid, step);
        EXPECT_EQ(car.spin, 0);
        EXPECT_EQ(car.steer, uint16_t((64 + 8 * step) & 0xFF));
        EXPECT_EQ(car.heading, uint16_t((64 + 8 * ((step + 1) / 2)) & 0xFF));
        EXPECT_LE(car.speed, car.top_speed - 6);
    }
    frame(1, IN_LEFT | IN_ACCEL);
    EXPECT_EQ(car.skid, 11);
    EXPECT_EQ(car.spin, -1);
}

TEST_F(CarMotion, SpinRunsDownAndEndsAtStandstillWithoutAFurtherTurn) {
    place(0, 320, 900);
    car.speed = 6;
    car.spin = -1;
    car.skid = 11;
    frame(1, IN_ACCEL);  // 4, steer +8 and heading +8 (spin odd)
    EXPECT_EQ(car.speed, 4);
    EXPECT_EQ(car.steer, 72u);
    EXPECT_EQ(car.heading, 72u);
    EXPECT_EQ(car.spin, -2);
    frame(0, IN_ACCEL);  // page 0: no rotation
    EXPECT_EQ(car.steer, 72u);
    frame(1, IN_ACCEL);  // reaches 0: spin ends, no turn
    EXPECT_EQ(car.speed, 0);
    EXPECT_EQ(car.spin, 0);
    EXPECT_EQ(car.skid, 0);
    EXPECT_EQ(car.steer, 72u);
}

TEST_F(CarMotion, WallRebounds) {
    place(0, 328, 600);
    set_cell_class(328, 580, CLASS_WALL);
    car.speed = 40;
    car.speed_cap = 40;
    frame(0, 0);
    EXPECT_EQ(car.speed, -40);
    EXPECT_EQ(car.rebound, 1);
    EXPECT_EQ(car.y[0], 600);  // the move is undone

    std::vector<int16_t> speeds;
    int backward_moves = 0;
    for (int i = 0; i < 10; ++i) {
        const int16_t before = car.y[i % 2];
        frame(int16_t((i + 1) % 2), 0);
        speeds.push_back(car.speed);
        if (car.y[(i + 1) % 2] > before) ++backward_moves;
        EXPECT_EQ(car.rebound, 1);
    }
    EXPECT_EQ(speeds, (std::vector<int16_t>{-36, -32, -28, -24, -20, -16, -12, -8, -4, 0}));
    EXPECT_EQ(backward_moves, 9);
    frame(1, 0);
    EXPECT_EQ(car.rebound, 0);
}

TEST_F(CarMotion, SlowGroundCapsTheSpeedAndTheCapRecoversOnTheRoad) {
    for (int16_t y = 0; y < 1024; y = int16_t(y + 16))
        for (int16_t x = 0; x < 640; x = int16_t(x + 16)) set_cell_class(x, y, CLASS_SLOW);
    place(0, 328, 600);
    car.speed = 60;
    frame(0, IN_ACCEL);
    EXPECT_EQ(car.speed_cap, 15);
    std::memset(course_map, 0, sizeof(course_map));
    std::vector<int16_t> caps;
    for (int i = 0; i < 12; ++i) {
        frame(int16_t((i + 1) % 2), IN_ACCEL);
        caps.push_back(car.speed_cap);
        if (i == 0) {
            EXPECT_EQ(car.speed, 19);  // the speed drops to the recovering cap
        }
    }
    EXPECT_EQ(caps, (std::vector<int16_t>{19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59, 60}));
}

TEST_F(CarMotion, RaceStartRestoresTheOpenRoadLimit) {
    car.speed_cap = 15;  // the last race ended on slow ground
    car.start_delay = 500;
    init_car(0, COURSE);
    EXPECT_EQ(car.speed_cap, car.top_speed);
    EXPECT_EQ(car.start_delay, 500u);
    EXPECT_EQ(car.lap, 1u);
    EXPECT_EQ(car.lap_clock[1], NO_TIME);
}

TEST_F(CarMotion, HeldCarIgnoresItsControlsUntilItsStartDelay) {
    place(0, 320, 900);
    car.start_delay = 300;
    race_clock = 299;
    frame(1, IN_ACCEL | IN_LEFT);
    EXPECT_EQ(car.speed, 0);
    EXPECT_EQ(car.steer, 64u);
    race_clock = 300;
    frame(1, IN_ACCEL);
    EXPECT_EQ(car.speed, 3);
}

TEST_F(CarMotion, ThrottleBrakeAndCoasting) {
    struct Case {
        InputBits bits;
        int16_t c;
        int16_t speed_after;
    };
    const Case cases[] = {
        {IN_ACCEL, 0, 23},
        {IN_ACCEL | IN_BRAKE, 0, 18},  // brake wins
        {0, 1, 19},                    // coasting on page 1 only
        {0, 0, 20},
    };
    for (const Case& tc : cases) {
        init_car(0, COURSE);
        place(0, 320, 900);
        car.speed = 20;
        frame(tc.c, tc.bits);
        EXPECT_EQ(car.speed, tc.speed_after) << tc.bits << " page " << tc.c;
    }
}

TEST_F(CarMotion, SideLimitStopsTheCarAndTheFractionKeepsCounting) {
    place(0, 620, 900);
    car.heading = car.steer = 0;
    car.speed = 41;  // 41 * 256 = 10 pixels and 256/1024
    frame(0, 0);
    EXPECT_EQ(car.x[0], 624);
    EXPECT_EQ(car.x_frac, 256u);
    frame(1, 0);  // coasting: 40
    EXPECT_EQ(car.x[1], 624);
    EXPECT_EQ(car.x_frac, 256u);
}

TEST_F(CarMotion, FlyingStartWhileTheClockReadsZero) {
    place(0, 320, 900);
    race_clock = 0;
    frame(0, IN_ACCEL);
    EXPECT_EQ(car.flying_start, 1);
    car_table[1].speed = 0;
    input_bits = 0;
    update_car(COURSE, 1, fastest_lap, RACE_LIVE, 0);
    EXPECT_EQ(car_table[1].flying_start, 0);
}

// An overlay over rows 40..60, open road for raised cars, with one gate
// raising a car that crosses y `gate_y` upwards between x_min and x_max.
class GateMotion : public CarMotion {
protected:
    static constexpr uint16_t OVERLAY_SEGMENT = 0x6000;
    static constexpr int16_t FIRST_ROW = 40, ROWS = 21;

    void open_overlay(int16_t x_min, int16_t x_max, int16_t gate_y) {
        CourseRecord& rec = course_table[COURSE];
        rec.overlay_count = 1;
        OverlayRecord& ov = rec.overlays[0];
        ov.first_row = FIRST_ROW;
        ov.last_row = FIRST_ROW + ROWS - 1;
        ov.gate_count = 1;
        ov.gate_x_min[0] = x_min;
        ov.gate_x_max[0] = x_max;
        ov.gate_y[0] = gate_y;
        ov.gate_delta[0] = 1;
        ov.overlay_data = FarAddress{0, OVERLAY_SEGMENT};
        far_fill(OVERLAY_SEGMENT, 0, OVERLAY_NONE, ROWS * MAP_COLUMNS);
    }

    // The side of a raised road: an invisible edge down a whole column.
    static void edge_column(int16_t column) {
        for (int16_t r = 0; r < ROWS; ++r)
            far_fill(OVERLAY_SEGMENT, uint16_t(r * MAP_COLUMNS + column), OVERLAY_EDGE, 1);
    }
};

TEST_F(GateMotion, GateOutsideItsEndsKeepsTheLevel) {
    open_overlay(300, 340, 800);

    struct Case {
        int16_t x;
        int16_t level_after;
    };
    for (const Case& tc : {Case{320, 1}, Case{360, 0}}) {
        init_car(0, COURSE);
        place(0, tc.x, 805);
        car.speed = 40;  // 10 pixels up across y 800
        car.speed_cap = 40;
        frame(0, 0);
        EXPECT_EQ(car.level[0], tc.level_after) << tc.x;
    }
}

TEST_F(GateMotion, LevelChangeStandsOnlyWithTheMove) {
    // The raised road's left side is column 18 (x 288..303) and the gate
    // spans the road from x 304. A car on the ground level in column 18,
    // slanting up and right across the line at y 810, ends on the road in
    // the gate's range; on the raised level its path grazes the side's cell
    // above it. With the move undone the car has not crossed the line and
    // stays on the ground: raised, it would stand within the probe radius
    // of the wall cell it stands in, held there for good.
    struct Case {
        bool edge;
        int16_t x_after, y_after, level_after;
    };
    for (const Case& tc : {Case{false, 305, 803, 1}, Case{true, 300, 816, 0}}) {
        open_overlay(304, 340, 810);
        if (tc.edge) edge_column(18);
        init_car(0, COURSE);
        place(0, 300, 816);
        car.heading = car.steer = 48;
        car.speed = car.speed_cap = 58;
        frame(0, 0);
        EXPECT_EQ(car.x[0], tc.x_after) << tc.edge;
        EXPECT_EQ(car.y[0], tc.y_after) << tc.edge;
        EXPECT_EQ(car.level[0], tc.level_after) << tc.edge;
        EXPECT_EQ(car.rebound, tc.edge ? 1 : 0);
    }
}

}  // namespace
