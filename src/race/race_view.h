#pragma once
// The course drawing operations on page d of the running race: course
// race_course, cars 0..race_opponent_count, camera race_state.view_wraps /
// view_y (race_loop.h); scroll_rows sets race_state.scroll_dir.
#include <cstdint>

void erase_cars(int16_t d);
void draw_cars(int16_t d);
void manual_camera(int16_t d);
void follow_camera(int16_t d);
void scroll_rows(int16_t d);
