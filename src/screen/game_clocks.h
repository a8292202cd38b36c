#pragma once
// The game's two clocks, in retrace ticks. The frame pacer zeroes both and
// advances both by each frame's ticks.
#include <cstdint>

extern uint16_t race_clock;  // menus: idle time; race: the race clock, 0 at the start light
extern uint16_t tick_total;  // ticks since pace_reset
