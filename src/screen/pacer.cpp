#include "screen/pacer.h"

#include "graphics/vsync.h"
#include "input/input.h"
#include "machine/bus.h"
#include "screen/game_clocks.h"
#include "screen/game_options.h"

uint16_t pace_target = 0;
int16_t lag_mark_frames = 0;
int16_t repeat_left = 0;
int16_t repeat_right = 0;
int16_t repeat_up = 0;
int16_t repeat_down = 0;

void pace_reset() {
    vsync_wait();
    vsync_timer = 0;
    race_clock = 0;
    tick_total = 0;
    pace_target = 0;
    lag_mark_frames = 0;
}

void pace_frame_quiet(uint16_t n) {
    race_clock = uint16_t(race_clock + n);
    tick_total = uint16_t(tick_total + n);
    while (!ticks_reached(vsync_timer, pace_target)) machine_idle();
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

    for (const RepeatSlot& slot : REPEAT_SLOTS) {
        int16_t& c = *slot.counter;
        if (!(input_bits & slot.bit)) {
            c = 0;
        } else if (c > 1) {
            input_bits = InputBits(input_bits & ~slot.bit);
            --c;
        } else if (c == 0) {
            c = int16_t(57 / (3 * n));
        } else {
            c = int16_t(c + 3 / n);
        }
    }
    return 0;
}
