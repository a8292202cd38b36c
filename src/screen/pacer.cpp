/*
 * Holds frames to the vsync tick counter and reads the menus' input on top of that. pace_target is
 * the tick a frame must wait for; each pacing call waits, then sets the next target from the
 * counter as it stands, so time lost in a slow frame is not made up by rushing later ones. The
 * repeat counters live across menu_read calls and count calls, not ticks.
 */
#include "screen/pacer.h"

#include "graphics/vsync.h"
#include "input/input.h"
#include "machine/bus.h"
#include "screen/game_clocks.h"
#include "screen/game_options.h"
#include "text/text_layer.h"

uint16_t pace_target = 0;
int16_t lag_mark_frames = 0;
int16_t repeat_left = 0;
int16_t repeat_right = 0;
int16_t repeat_up = 0;
int16_t repeat_down = 0;

void pace_reset() {
    // Starting from a retrace makes the first tick a whole one.
    vsync_wait();
    vsync_timer = 0;
    race_clock = 0;
    tick_total = 0;
    pace_target = 0;
    lag_mark_frames = 0;
}

namespace {

constexpr int16_t LAG_MARK_COLUMN = 0;
constexpr int16_t LAG_MARK_ROW = 23;
constexpr uint16_t LAG_MARK_CHAR = 0x01;
constexpr uint8_t LAG_MARK_ATTR = 0x41;

void advance_clocks(uint16_t n) {
    // Comparing against the end minus n keeps the sum from wrapping past 16 bits; this clock stops
    // at RACE_CLOCK_END while tick_total wraps.
    race_clock = race_clock > uint16_t(RACE_CLOCK_END - n) ? RACE_CLOCK_END : uint16_t(race_clock + n);
    tick_total = uint16_t(tick_total + n);
}

void wait_for_target() {
    while (!ticks_reached(vsync_timer, pace_target)) machine_idle();
}

// A target of 0 follows pace_reset (or the counter's wrap): no frame before
// it to be late against, but a target still to wait for.
bool frame_late() { return pace_target != 0 && ticks_reached(vsync_timer, pace_target); }

}  // namespace

void pace_frame(uint16_t n) {
    advance_clocks(n);
    if (frame_late()) {
        if (lag_mark_frames == 0) text_put_uchar(LAG_MARK_COLUMN, LAG_MARK_ROW, LAG_MARK_CHAR, LAG_MARK_ATTR);
        // Each late frame starts the count again.
        lag_mark_frames = int16_t(TICKS_PER_SECOND / n);
    } else {
        if (lag_mark_frames != 0) {
            --lag_mark_frames;
            if (lag_mark_frames == 0) text_puts(LAG_MARK_COLUMN, LAG_MARK_ROW, "  ", ATTR_WHITE);
        }
        wait_for_target();
    }
    pace_target = uint16_t(vsync_timer + n);
}

void pace_frame_quiet(uint16_t n) {
    advance_clocks(n);
    wait_for_target();
    pace_target = uint16_t(vsync_timer + n);
}

namespace {

struct RepeatSlot {
    InputBits bit;
    int16_t* counter;
};

const RepeatSlot REPEAT_SLOTS[4] = {
    {IN_LEFT, &repeat_left},
    {IN_RIGHT, &repeat_right},
    {IN_UP, &repeat_up},
    {IN_DOWN, &repeat_down},
};

// One input frame: fresh bits, one tick, keys added. Gives the ESC state.
int read_frame() {
    int esc = input_poll();
    pace_frame_quiet(1);
    esc |= input_add_keys();
    return esc;
}

}  // namespace

int16_t menu_read(uint16_t n) {
    int esc = 0;
    for (uint16_t i = 0; i < n; ++i) {
        esc = read_frame();
        // A direction let go in any of the n frames loses its count, so a quick second press
        // counts as new.
        for (const RepeatSlot& slot : REPEAT_SLOTS)
            if (!(input_bits & slot.bit)) *slot.counter = 0;
    }
    const InputBits pressed = input_bits;

    if (esc) {
        while (read_frame()) {}
        input_bits = pressed;
        return 1;
    }

    // Buttons act on release, with the bits of the moment of the press.
    const uint16_t button_masks[4] = {game_options.confirm_mask, game_options.cancel_mask, IN_SHIFT, IN_QUIT};
    for (uint16_t mask : button_masks) {
        if (!(pressed & mask)) continue;
        do {
            read_frame();
        } while (input_bits & mask);
        input_bits = pressed;
    }

    // A new press passes and starts a wait of about a third of a second. At count 1 it passes
    // again: with n = 1 the count goes to 4, so one call in four passes; with n = 3 it goes to 2,
    // so every second call does.
    for (const RepeatSlot& slot : REPEAT_SLOTS) {
        int16_t& c = *slot.counter;
        if (!(input_bits & slot.bit)) {
            c = 0;
        } else if (c > 1) {
            input_bits = InputBits(input_bits & ~slot.bit);
            --c;
        } else if (c == 0) {
            c = int16_t(TICKS_PER_SECOND / (3 * n));
        } else {
            c = int16_t(c + 3 / n);
        }
    }
    return 0;
}
