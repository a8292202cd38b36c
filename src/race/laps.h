#pragma once
// Lap counting at the control line, race order, ranking table, flying-start
// penalty and the records of a finished race.
#include <cstdint>

#include "graphics/vsync.h"
#include "race/race_live.h"
#include "race/track_sight.h"
#include "records/record_book.h"

constexpr int16_t RANK_ROWS = 17;
constexpr int16_t RANK_ROW_START = 0;
constexpr int16_t RANK_ROW_GOAL = 16;
constexpr uint16_t PENALTY_TICKS = 10 * TICKS_PER_SECOND;

// Rows START, laps 1..15, GOAL; 8 car indices each, -1 = empty.
using RankingTable = int16_t[RANK_ROWS][8];
extern RankingTable ranking_table;

// 1 when the car's move on page c crosses the control line of the course
// upward, between the line's ends.
inline bool crosses_line(const CourseRecord& rec, const CarRecord& car, int16_t c) {
    const int16_t p = int16_t(1 - c);
    return car.y[p] > rec.line_y && rec.line_y >= car.y[c] && rec.line_x_min <= car.x[c] && car.x[c] <= rec.line_x_max;
}
// Last step of update_car: counts car k's lap when it crossed the line.
void count_lap(int16_t course, int16_t k, uint16_t& fastest_lap, int16_t live, int16_t c);
// Writes the rank of cars 0..count from their positions on page c.
void update_ranks(int16_t count, int16_t c);
// The same from the cars' sights on page c, as track_sight gives them.
void update_ranks_seen(int16_t count, int16_t c, const TrackSight* sights);
// 1 when car b is ahead of car a.
int16_t is_ahead(int16_t a, int16_t b, int16_t c);
// Holds car k still for its flying-start penalty once its first lap is done.
void penalty_stop(int16_t k);
// End of a live race: completes the ranking table, books totals and ranks.
void finish_bookkeeping(int16_t course, int16_t count);
