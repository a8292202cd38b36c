/*
 * Forwards each call to the overload of the same name, adding the running race's globals, so the
 * frame loop names just the page.
 */
#include "race/race_view.h"

#include "course/course_view.h"
#include "race/race_loop.h"

void erase_cars(int16_t d) {
    erase_cars(race_course, race_opponent_count, d, race_state.view_wraps, race_state.view_y);
}

void draw_cars(int16_t d) { draw_cars(race_course, race_opponent_count, d, race_state.view_wraps, race_state.view_y); }

void manual_camera(int16_t d) { manual_camera(d, race_state.view_wraps, race_state.view_y); }

void follow_camera(int16_t d) { follow_camera(race_view, d, race_state.view_wraps, race_state.view_y); }

void scroll_rows(int16_t d) {
    // The next frame reads this direction to draw the new row on the other page.
    race_state.scroll_dir = scroll_rows(race_course, d, race_state.view_wraps, race_state.view_y);
}
