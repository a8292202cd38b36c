#pragma once
// One race: the start sequence, the frame schedule over the two graphics
// pages, the pause, the finish and the clean-up.
#include <cstdint>

#include "course/course_view.h"
#include "input/input.h"
#include "race/race_live.h"

// The loop's own state for one call of run_race. Values pictured on a page
// are kept once per page: index = page number.
struct RaceState {
    uint16_t page;             // page drawn last, shown at the start of the next frame
    int16_t view_wraps[2];     // camera's loop-seam crossings
    int16_t view_y[2];         // camera centre y, 0 <= view_y < map height
    int16_t scroll_dir;        // -1, 0, +1: row scrolled in by the previous frame
    uint16_t fastest_lap;      // fastest lap of this race by any car, FFFFh = none
    uint16_t finished;         // car 0 has completed race_laps laps
    uint16_t banner_skipped;   // round_banner was cut short
    InputBits player_control;  // live race: input_bits as car 0 used them this frame
};

extern RaceState race_state;

// Arguments of the race that is running (its drawing reads them).
extern int16_t race_course;
extern int16_t race_opponent_count;
extern int16_t race_view;

// Frames run since the race's first frame (counted after each frame's last step).
extern uint32_t race_frame;

// The loop's globals as at program start: no race run yet.
void race_loop_reset();

// `live`: RACE_LIVE or RACE_REPLAY; `view`: a car to follow or
// VIEW_CONTROL_LINE. 0 when the race ended (finish or quit), ERR_FILE_MISSING when the course map
// cannot be loaded, ERR_RACE_FAILED when the position file cannot be loaded
// or a save at the end of a live race fails (files/result_codes.h). SHIFT +
// ESC in the pause ends the program.
int16_t run_race(int16_t course, int16_t opponent_count, int16_t live, int16_t view);
