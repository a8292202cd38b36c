#pragma once
// What the race sounds like: the engine, the tyres and the wall hits of the
// car heard, given to the sound driver once a frame.
#include <cstdint>

#include "input/input.h"

// The car heard: the one the camera follows, car 0 from the control line.
int16_t heard_car(int16_t view, int16_t opponent_count);

// What the frame's sound compares with: the heard car before it moved.
struct HeardCar {
    int16_t speed;
    int16_t rebound;
};
HeardCar heard_before(int16_t k);

// The throttle in control bits as a car uses them: the brake wins.
bool throttle_in(InputBits bits);

// After the cars moved: car k's engine and tyres, and a wall hit if it hit one.
void race_sound_frame(int16_t k, HeardCar before, bool throttle);
