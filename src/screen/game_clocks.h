#pragma once
// The game's two clocks, in retrace ticks. The frame pacer zeroes both and
// advances both by each frame's ticks.
#include <cstdint>

extern uint16_t race_clock;  // menus: idle time; race: the race clock, 0 at the start light
extern uint16_t tick_total;  // ticks since pace_reset

// The race clock stops at its end, which the records read as the missing
// time: a lap or a race that outlasts it is no time at all, never a short one.
constexpr uint16_t RACE_CLOCK_END = 0xFFFF;
