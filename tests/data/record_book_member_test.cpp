// The fresh record book, read by the program's loader.
#include "data_fixture.h"

TEST_F(DataTest, FreshRecordBookLoadsWithEmptyRecords) {
    ASSERT_EQ(read_host(DATA_DIR + "/zolt.dat").size(), 21696u);
    ASSERT_EQ(record_book_load((DATA_DIR + "/zolt.dat").c_str()), 0);
    EXPECT_EQ(course_definitions_valid, 0xFFFF);
    for (int k = 0; k < COURSE_COUNT; ++k) {
        SCOPED_TRACE(k);
        const CourseRecord& c = course_table[k];
        EXPECT_GT(std::strlen(c.course_name), 0u);
        EXPECT_LT(std::strlen(c.course_name), 16u);
        EXPECT_GT(std::strlen(c.course_title), 0u);
        EXPECT_LE(std::strlen(c.course_info), 38u) << "fits the course selection's line";
        // Bit s is set for grid position s, so positions 1 to 8 give 1FEh. A duplicate leaves a
        // gap: two 3s and no 5 would give 1DEh. The range asserts in the loop also keep the shift
        // within the 16 bits.
        uint16_t slots = 0;
        for (int16_t s : c.start_slot) {
            ASSERT_GE(s, 1);
            ASSERT_LE(s, 8);
            slots = uint16_t(slots | 1u << s);
        }
        EXPECT_EQ(slots, 0x1FE) << "eight different grid positions";
        EXPECT_GE(c.race_laps, 3);
        EXPECT_LE(c.race_laps, 5);
        EXPECT_EQ(c.overlay_count, (k == 5 || k == 14) ? 1 : 0);
        EXPECT_EQ(c.record_lap, NO_TIME);
        EXPECT_EQ(c.best_lap, NO_TIME);
        EXPECT_EQ(c.record_total, NO_TIME);
        EXPECT_EQ(c.best_total, NO_TIME);
        EXPECT_EQ(c.record_lap_car, 0);
        EXPECT_EQ(c.record_total_car, 0);
        // The tables by lap are checked from entry 1 to 16, while the splits below start at entry
        // 0.
        for (int i = 1; i < 17; ++i) {
            EXPECT_EQ(c.record_by_lap[i], NO_TIME);
            EXPECT_EQ(c.best_by_lap[i], NO_TIME);
            EXPECT_EQ(c.record_by_lap_car[i], 0);
        }
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c.record_splits[i], NO_TIME);
            EXPECT_EQ(c.best_splits[i], NO_TIME);
        }
        // One worse than the last of the eight grid positions.
        EXPECT_EQ(c.best_rank, 9);
        // The entries are signed, so an empty one reads as -1; without the cast it would not
        // compare equal to FFFFh.
        for (auto& row : c.best_ranking)
            for (int16_t v : row) EXPECT_EQ(uint16_t(v), 0xFFFF);
    }
    for (int k = 0; k < CAR_COUNT; ++k) {
        SCOPED_TRACE(k);
        const CarRecord& car = car_table[k];
        EXPECT_GT(std::strlen(car.car_name), 0u);
        EXPECT_GT(std::strlen(car.car_team), 0u);
        // The car pictures are numbered on from the 256 map tiles. Their 96 pictures form three
        // designs of 32, which start at 256, 288 and 320.
        EXPECT_TRUE(car.pattern_base == 256 || car.pattern_base == 288 || car.pattern_base == 320);
        EXPECT_GT(car.top_speed, 0);
        EXPECT_LT(car.top_speed, 64);
        for (int16_t a : car.accel_table) EXPECT_GT(a, 0);
        // In the fresh book no car's cap differs from its own top speed.
        EXPECT_EQ(car.speed_cap, car.top_speed);
    }
    EXPECT_EQ(car_table[0].start_delay, 0) << "the player can jump the start";
    EXPECT_EQ(car_table[0].pattern_base, 256);
}
