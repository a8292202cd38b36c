#pragma once
// What the race sounds like: each frame, the engines heard from the camera
// (the car it follows, or from the control line the nearest, and another
// car near it), their tyres and wall hits, and the player's finish, given
// to the sound driver. Sound drives nothing in the race: this only reads.
#include <cstdint>

#include "input/input.h"
#include "records/record_book.h"
#include "sound/sound.h"

// Before the cars move: what the frame's sound compares with.
void race_sound_before(int16_t opponent_count);
// Car k's control bits as it used them this frame. Inline: every car gives
// them every frame.
extern InputBits race_car_controls[CAR_COUNT];
inline void race_sound_controls(int16_t k, InputBits bits) { race_car_controls[k] = bits; }
// After the cars moved on page d, seen from the view's camera.
void race_sound_frame(int16_t course, int16_t opponent_count, int16_t view, int16_t d);

// The car the camera follows, or -1 from the control line.
int16_t followed_car(int16_t view, int16_t opponent_count);
// How car k's engine is loaded by its control bits: the brake wins.
EngineLoad load_in(InputBits bits);
