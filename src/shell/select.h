#pragma once
#include <cstdint>

extern uint16_t course_cursor;  // 0..15, shared by practice and replay
extern uint16_t view_cursor;    // 0..8

// course_select's modes: a course with a map to race, or one that also has
// a replay to watch.
constexpr int16_t SELECT_FOR_REPLAY = 0;
constexpr int16_t SELECT_FOR_PRACTICE = 1;

// The chosen course, or -1 (cancel, ESC, or no course that can be chosen in
// this mode).
int16_t course_select(int16_t mode);
// View code 0..7 (follow that car) or 8 (control line), or -1.
int16_t view_point_select(int16_t opponent_count);
