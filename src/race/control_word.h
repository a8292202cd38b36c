#pragma once
// The race's control word: input_bits while a race runs. Each car in turn
// puts its driving bits there (the player's from the keys and sticks, a
// program-driven car's from its pilot, a replayed car's from the
// recording). Bits 6 and 7, which carry SHIFT and Q in the menus, carry the
// frame's lap events instead, so that the replay's byte, the word's low
// byte, records them too; steering a car leaves them as they are.
#include "input/input.h"

constexpr InputBits LAP_EVENT_RECORD = 0x40;  // a car drove a course record lap
constexpr InputBits LAP_EVENT_BEST = 0x80;    // car 0 drove a best lap
constexpr InputBits LAP_EVENT_BITS = LAP_EVENT_BEST | LAP_EVENT_RECORD;
static_assert((LAP_EVENT_BITS & IN_DRIVING) == 0, "the lap events ride beside the driving bits");
