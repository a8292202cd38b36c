/*
 * Returns the shared clocks, pacing state and options to their initial values by plain assignment,
 * without waiting for a retrace.
 */
#include "screen/screen_reset.h"

#include "screen/game_clocks.h"
#include "screen/game_options.h"
#include "screen/pacer.h"

void screen_reset() {
    race_clock = 0;
    tick_total = 0;
    game_options = GameOptions{};
    pace_target = 0;
    lag_mark_frames = 0;
    repeat_left = 0;
    repeat_right = 0;
    repeat_up = 0;
    repeat_down = 0;
}
