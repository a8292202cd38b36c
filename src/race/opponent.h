#pragma once
// The pilot of the program-driven cars: aim at the next track point, full
// throttle, brake while sliding. It writes control bits; update_car moves.
#include <cstdint>

#include "graphics/vector_angle.h"
#include "input/input.h"
#include "race/control_word.h"
#include "race/track_sight.h"

// Writes car k's control bits into input_bits (bits 6 and 7 kept), from the
// position it has on page c.
void ai_drive(int16_t k, int16_t c);
// Adds 1 to car k's target when the car on page c is level with the point.
void advance_target(int16_t k, int16_t c);
// The same from the car's sight on page c, as track_sight gives it; the
// advance brings the sight to the new target.
void advance_target_seen(int16_t k, int16_t c, TrackSight& sight);
// advance_target_seen for cars 0..count.
void advance_targets_seen(int16_t count, int16_t c, TrackSight* sights);
// a - b reduced to -127..128.
inline int16_t angle_diff(int16_t a, int16_t b) {
    int16_t d = int16_t(a - b);
    if (d >= 128) d = int16_t(d - 256);
    if (d <= -128) d = int16_t(d + 256);
    return d;
}

// ai_drive from the car's sight, as track_sight gives it. Inline: every
// program-driven car asks for it every frame.
inline void ai_drive_seen(int16_t k, const TrackSight& sight) {
    const CarRecord& car = car_table[k];
    input_bits = InputBits(input_bits & LAP_EVENT_BITS);
    if (track_point_count == 0) return;
    const int16_t d = angle_diff(vector_angle(sight.dy, int16_t(sight.dx)), int16_t(car.heading & 0xFF));
    if (d >= 8)
        input_bits |= IN_LEFT;
    else if (d <= -8)
        input_bits |= IN_RIGHT;
    input_bits |= car.skid == 0 ? IN_ACCEL : IN_BRAKE;
}
