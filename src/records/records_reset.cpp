/*
 * Zeroes every table byte, so record times become 0, which format_time shows as 00'00"00.
 */
#include "records/records_reset.h"

#include <cstring>

#include "records/record_book.h"
#include "records/replay.h"

void records_reset() {
    std::memset(course_table, 0, sizeof course_table);
    std::memset(car_table, 0, sizeof car_table);
    course_definitions_valid = ALL_COURSES;
    replay_reset();
}
