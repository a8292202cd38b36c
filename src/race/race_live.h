#pragma once
// The `live` argument of a race and of the car steps in it: the player
// drives (the race is recorded, its records booked and saved), or a
// recording is played back.
#include <cstdint>

constexpr int16_t RACE_REPLAY = 0;
constexpr int16_t RACE_LIVE = 1;
