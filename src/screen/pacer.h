#pragma once
// Frame pacing on the vsync clock's tick counter, and the menu input reader
// with release detection and auto-repeat.
#include <cstdint>

extern uint16_t pace_target;     // vsync_timer value at which the next frame may begin
extern int16_t lag_mark_frames;  // frames left before the slowdown mark goes
extern int16_t repeat_left;
extern int16_t repeat_right;
extern int16_t repeat_up;
extern int16_t repeat_down;

// Waits for one retrace, then zeroes vsync_timer, the clocks and the pacer.
void pace_reset();
// Advances race_clock and tick_total by n and paces the frame to n ticks:
// waits until n ticks have passed since the previous frame's end, or, when
// the frame comes late, goes on at once and shows the slowdown mark at the
// bottom-left corner for a second of frames on time.
void pace_frame(uint16_t n);
// pace_frame without the slowdown mark.
void pace_frame_quiet(uint16_t n);
// Reads the input for n frames: 1 when ESC was pressed and released, else 0
// with input_bits filtered (buttons on release, directions auto-repeated).
int16_t menu_read(uint16_t n);
