#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "race/control_word.h"
#include "race_fixture.h"
#include "screen/game_clocks.h"

namespace {

class Laps : public RaceFixture {
protected:
    // Car k crosses the control line upward on page 1, after `loops` loops.
    void cross_line(int16_t k, int32_t loops, uint16_t clock) {
        CarRecord& car = car_table[k];
        race_clock = clock;
        car.y[0] = 520;
        car.y[1] = 505;
        car.x[1] = 300;
        car.wraps[1] = -loops;
        count_lap(COURSE, k, fastest_lap, RACE_LIVE, 1);
    }
    std::vector<int16_t> row(int r, int n = 4) const {
        return std::vector<int16_t>(ranking_table[r], ranking_table[r] + n);
    }
};

TEST_F(Laps, CountsACrossingOnlyAfterAFullLoopPastTheSeam) {
    struct Case {
        int16_t y_before, y_after, x;
        int32_t wraps;
        uint16_t lap;
        bool counted;
    };
    const Case cases[] = {
        {520, 505, 300, 0, 1, false},                                  // started behind the line, no loop yet
        {520, 505, 300, -1, 1, true},                                  // one loop: lap 1 complete
        {520, 505, 300, -1, 2, false},                                 // back over the line in the same loop
        {520, 505, 300, -2, 2, true},  {505, 520, 300, -1, 1, false},  // crossing downward
        {520, 512, 300, -1, 1, true},                                  // ending on the line counts
        {512, 500, 300, -1, 1, false},                                 // starting on it does not
        {520, 505, 99, -1, 1, false},                                  // beside the line
        {520, 505, 501, -1, 1, false},
    };
    for (const Case& c : cases) {
        CarRecord& car = car_table[0];
        init_car(0, COURSE);
        car.lap = c.lap;
        for (uint16_t l = 1; l < c.lap; ++l) car.lap_clock[l] = uint16_t(100 * l);
        car.y[0] = c.y_before;
        car.y[1] = c.y_after;
        car.x[1] = c.x;
        car.wraps[1] = c.wraps;
        race_clock = 1000;
        count_lap(COURSE, 0, fastest_lap, RACE_LIVE, 1);
        EXPECT_EQ(car.lap, c.counted ? c.lap + 1 : c.lap)
            << c.y_before << "->" << c.y_after << " x " << c.x << " wraps " << c.wraps << " lap " << c.lap;
        EXPECT_EQ(car.lap_clock[c.lap], c.counted ? 1000 : NO_TIME);
    }
}

TEST_F(Laps, ThreeLapsFillRowsOneTwoAndGoal) {
    cross_line(1, 1, 900);
    cross_line(0, 1, 950);
    cross_line(0, 2, 1800);
    cross_line(1, 2, 1850);
    cross_line(1, 3, 2700);
    cross_line(0, 3, 2790);
    EXPECT_EQ(row(1), (std::vector<int16_t>{1, 0, -1, -1}));
    EXPECT_EQ(row(2), (std::vector<int16_t>{0, 1, -1, -1}));
    EXPECT_EQ(row(3), (std::vector<int16_t>{-1, -1, -1, -1}));
    EXPECT_EQ(row(RANK_ROW_GOAL), (std::vector<int16_t>{1, 0, -1, -1}));
    EXPECT_EQ(car_table[0].lap, 4u);
    EXPECT_EQ(car_table[0].lap_clock[3], 2790u);
    EXPECT_EQ(fastest_lap, 850u);
}

TEST_F(Laps, LapEventsAndRecordsInALiveRace) {
    CourseRecord& rec = course_table[COURSE];
    rec.record_by_lap[1] = 900;
    cross_line(1, 1, 900);  // equal to record_by_lap: not replaced, still a course record
    EXPECT_EQ(input_bits, LAP_EVENT_RECORD);
    EXPECT_EQ(rec.record_lap, 900u);
    EXPECT_EQ(rec.record_lap_car, 1);
    EXPECT_EQ(rec.record_by_lap_car[1], 0);
    EXPECT_EQ(rec.best_lap, NO_TIME);  // not the player

    input_bits = 0;
    cross_line(0, 1, 950);
    EXPECT_EQ(input_bits, LAP_EVENT_BEST);  // fastest lap of the race stays 900
    EXPECT_EQ(rec.best_lap, 950u);
    EXPECT_EQ(rec.best_by_lap[1], 950u);
    EXPECT_EQ(fastest_lap, 900u);

    input_bits = 0;
    cross_line(0, 2, 1850);  // lap 2 of 900: equals the fastest, the record and beats the best
    EXPECT_EQ(input_bits, LAP_EVENT_BEST | LAP_EVENT_RECORD);
    EXPECT_EQ(rec.record_lap_car, 0);
    EXPECT_EQ(rec.record_by_lap[2], 900u);
}

TEST_F(Laps, ReplayChangesNoRecordAndTakesItsEventsFromTheRecordedByte) {
    CourseRecord& rec = course_table[COURSE];
    CarRecord& car = car_table[0];
    car.y[0] = 520;
    car.y[1] = 505;
    car.x[1] = 300;
    car.wraps[1] = -1;
    race_clock = 700;
    input_bits = LAP_EVENT_BEST;
    count_lap(COURSE, 0, fastest_lap, RACE_REPLAY, 1);
    EXPECT_EQ(car.lap, 2u);
    EXPECT_EQ(fastest_lap, 700u);
    EXPECT_EQ(rec.best_lap, NO_TIME);
    EXPECT_EQ(rec.record_lap, NO_TIME);
    EXPECT_EQ(rec.record_by_lap[1], NO_TIME);
}

TEST_F(Laps, FlyingStartLapIsNotComparedAndThePenaltyCountsDownAtStandstill) {
    CarRecord& car = car_table[0];
    car.flying_start = 1;
    cross_line(0, 1, 800);
    EXPECT_EQ(fastest_lap, NO_TIME);
    EXPECT_EQ(course_table[COURSE].best_lap, NO_TIME);
    EXPECT_EQ(car.lap, 2u);

    // Still moving: the ten seconds start again every frame.
    car.speed = 20;
    race_clock = 900;
    input_bits = IN_ACCEL;
    penalty_stop(0);
    EXPECT_EQ(car.penalty_end, 900u + PENALTY_TICKS);
    EXPECT_TRUE(input_bits & IN_BRAKE);
    race_clock = 902;
    penalty_stop(0);
    EXPECT_EQ(car.penalty_end, 902u + PENALTY_TICKS);

    car.speed = 0;
    race_clock = 1000;
    penalty_stop(0);
    EXPECT_EQ(car.penalty_end, 902u + PENALTY_TICKS);
    EXPECT_EQ(car.flying_start, 1);
    race_clock = uint16_t(902 + PENALTY_TICKS);
    penalty_stop(0);
    EXPECT_EQ(car.flying_start, 0);
}

TEST_F(Laps, PenaltyWaitsForTheFirstLap) {
    CarRecord& car = car_table[2];
    car.flying_start = 1;
    car.speed = 30;
    input_bits = IN_ACCEL;
    penalty_stop(2);
    EXPECT_EQ(input_bits, IN_ACCEL);
    EXPECT_EQ(car.penalty_end, 0u);
}

TEST_F(Laps, RanksByLapThenTargetThenDistanceToTheLeadersPoint) {
    track_point_count = 2;
    track_points[0] = TrackPoint{300, 100};
    track_points[1] = TrackPoint{300, 900};
    struct Car {
        uint16_t lap;
        int16_t target;
        int16_t x, y;
    };
    const Car cars[4] = {
        {2, 10, 300, 200},  // distance 100 to point 0
        {2, 10, 300, 150},  // distance 50: ahead of car 0
        {3, 1, 300, 800},   // a lap ahead
        {2, 9, 300, 110},   // fewer points passed
    };
    for (int16_t k = 0; k < 4; ++k) {
        car_table[k].lap = cars[k].lap;
        car_table[k].target = cars[k].target;
        place(k, cars[k].x, cars[k].y);
    }
    update_ranks(3, 0);
    EXPECT_EQ(car_table[2].rank, 1);
    EXPECT_EQ(car_table[1].rank, 2);
    EXPECT_EQ(car_table[0].rank, 3);
    EXPECT_EQ(car_table[3].rank, 4);

    place(1, 300, 200);  // equal: car-index order
    update_ranks(1, 0);
    EXPECT_EQ(car_table[0].rank, 1);
    EXPECT_EQ(car_table[1].rank, 2);
}

// The ranks are those of exchanging cars in the order 0..count whenever
// is_ahead says the later one leads: over 8 cars with laps and targets at
// their ranges' ends, distances past 32767 (their 16-bit magnitudes turn
// negative), many ties, a chain without points, map heights from none to
// the largest, and the ranks the last round left standing or not.
TEST_F(Laps, RanksAreThoseOfExchangingByIsAhead) {
    uint32_t seed = 7;
    auto next = [&seed](uint32_t span) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % span;
    };
    const uint16_t laps[] = {0, 1, 2, 0x7FFF, 0x8000, 0xFFFF};
    const int16_t targets[] = {-32768, -1, 0, 1, 5, 32767};
    const int16_t coordinates[] = {-32768, -20000, 0, 7, 300, 20000, 32767};
    const uint32_t heights[] = {512, 0, 1, 25, 64, 511};
    for (int round = 0; round < 3000; ++round) {
        map_rows = heights[round % 6];
        track_point_count = uint16_t(next(4));
        for (uint16_t i = 0; i < 4; ++i) track_points[i] = TrackPoint{coordinates[next(7)], coordinates[next(7)]};
        const int16_t count = int16_t(next(8));
        const bool few_values = next(2) == 0;
        for (int16_t k = 0; k <= count; ++k) {
            CarRecord& car = car_table[k];
            car.lap = few_values ? uint16_t(1 + next(2)) : laps[next(6)];
            car.target = few_values ? int16_t(next(2)) : targets[next(6)];
            place(k, few_values ? int16_t(300 + 8 * next(3)) : coordinates[next(7)],
                  few_values ? int16_t(100 + 8 * next(3)) : coordinates[next(7)]);
        }
        const int16_t c = int16_t(next(2));
        // Then once more after one car moved a step, from the ranks just written.
        for (int step = 0; step < 2; ++step) {
            if (step == 1) car_table[next(uint32_t(count + 1))].y[c] -= int16_t(next(3) * 8);
            int16_t order[CAR_COUNT];
            for (int16_t m = 0; m <= count; ++m) order[m] = m;
            for (int16_t i = 0; i < count; ++i)
                for (int16_t j = int16_t(i + 1); j <= count; ++j)
                    if (is_ahead(order[i], order[j], c)) std::swap(order[i], order[j]);
            update_ranks(count, c);
            for (int16_t m = 0; m <= count; ++m)
                ASSERT_EQ(car_table[order[m]].rank, m + 1) << "round " << round << " step " << step;
        }
    }
}

TEST_F(Laps, FinishBookkeepingAppendsUnfinishedCarsInRaceOrderAndBooksTotals) {
    CourseRecord& rec = course_table[COURSE];
    // Cars 2 and 0 finished (in that order); 3 and 1 are still running.
    const uint16_t clocks[4][4] = {
        {0, 1000, 2000, 3100},
        {0, 1100, NO_TIME, NO_TIME},
        {0, 950, 1950, 3000},
        {0, 1050, 2100, NO_TIME},
    };
    const int16_t ranks[4] = {2, 4, 1, 3};
    for (int16_t k = 0; k < 4; ++k) {
        for (int l = 0; l < 4; ++l) car_table[k].lap_clock[l] = clocks[k][l];
        car_table[k].rank = ranks[k];
    }
    for (int8_t e = 0; e < 8; ++e) ranking_table[RANK_ROW_START][e] = e;
    const int16_t lap1[] = {2, 0, 3, 1}, lap2[] = {2, 0, 3};
    std::copy(std::begin(lap1), std::end(lap1), ranking_table[1]);
    std::copy(std::begin(lap2), std::end(lap2), ranking_table[2]);
    ranking_table[RANK_ROW_GOAL][0] = 2;
    ranking_table[RANK_ROW_GOAL][1] = 0;

    finish_bookkeeping(COURSE, 3);

    EXPECT_EQ(row(RANK_ROW_GOAL), (std::vector<int16_t>{2, 0, 3, 1}));
    EXPECT_EQ(row(2), (std::vector<int16_t>{2, 0, 3, 1}));
    EXPECT_EQ(row(0, 8), (std::vector<int16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(row(3), (std::vector<int16_t>{-1, -1, -1, -1}));
    EXPECT_EQ(rec.best_rank, 2);
    EXPECT_EQ(rec.record_total, 3000u);
    EXPECT_EQ(rec.record_total_car, 2);
    EXPECT_EQ(rec.record_splits[0], 950u);
    EXPECT_EQ(rec.record_splits[2], 1050u);
    EXPECT_EQ(rec.best_total, 3100u);
    EXPECT_EQ(rec.best_splits[2], 1100u);
    EXPECT_EQ(rec.best_ranking[RANK_ROW_GOAL][3], 1);

    // A slower race later books neither total nor ranking.
    car_table[0].lap_clock[3] = 3200;
    car_table[0].rank = 3;
    finish_bookkeeping(COURSE, 3);
    EXPECT_EQ(rec.best_total, 3100u);
    EXPECT_EQ(rec.best_rank, 2);
}

}  // namespace
