#include "course/race_panels.h"
#include "graphics/vsync.h"
#include "machine/bus.h"
#include "race/race_loop.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "text/text_layer.h"

void race_tick(uint16_t n) {
    race_clock = uint16_t(race_clock + n);
    tick_total = uint16_t(tick_total + n);
    // A target of 0 follows pace_reset (or the counter's wrap): no frame
    // before it to be late against, but a target still to wait for.
    if (pace_target != 0 && ticks_reached(vsync_timer, pace_target)) {
        // Late: the mark at the bottom-left corner shows for a second.
        if (lag_mark_frames == 0) text_put_uchar(0, 23, 0x01, 0x41);
        lag_mark_frames = int16_t(57 / n);
    } else {
        if (lag_mark_frames != 0) {
            --lag_mark_frames;
            if (lag_mark_frames == 0) text_puts(0, 23, "  ", ATTR_WHITE);
        }
        while (!ticks_reached(vsync_timer, pace_target)) machine_idle();
    }
    pace_target = uint16_t(vsync_timer + n);
}

int16_t finish_countdown() {
    const int16_t done = finish_countdown_frames == 0 ? 1 : 0;
    --finish_countdown_frames;
    return done;
}
