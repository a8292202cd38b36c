#pragma once
// The pilot of the program-driven cars: aim at the next track point, full
// throttle, brake while sliding. It writes control bits; update_car moves.
#include <cstdint>

#include "race/track_sight.h"

// Writes car k's control bits into input_bits (bits 6 and 7 kept), from the
// position it has on page c.
void ai_drive(int16_t k, int16_t c);
// Adds 1 to car k's target when the car on page c is level with the point.
void advance_target(int16_t k, int16_t c);
// The same from the car's sight on page c, as track_sight gives it; the
// advance brings the sight to the new target.
void ai_drive_seen(int16_t k, const TrackSight& sight);
void advance_target_seen(int16_t k, int16_t c, TrackSight& sight);
// advance_target_seen for cars 0..count.
void advance_targets_seen(int16_t count, int16_t c, TrackSight* sights);
// a - b reduced to -127..128.
int16_t angle_diff(int16_t a, int16_t b);
