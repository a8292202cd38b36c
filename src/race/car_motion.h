#pragma once
// One frame of one car: start hold, throttle, steering with grip, slide and
// spin, fixed-point motion, level gates and the reaction to the map.
#include <cstdint>

#include "race/race_live.h"
#include "records/record_book.h"

// round(256 * sin(2 pi k / 256)) for k = 0..319; cos(a) = SINE_TABLE[a + 64].
extern const int16_t SINE_TABLE[320];

constexpr int16_t STEER_STEP = 8;      // angle per steering step, 32 to the turn
constexpr int16_t BRAKE_LOSS = 2;      // speed lost per braking frame
constexpr int16_t COAST_LOSS = 1;      // per frame without throttle, page-1 frames only
constexpr int16_t CAP_RECOVERY = 4;    // speed_cap growth per frame with grip
constexpr int16_t SLIDE_CAP_DROP = 6;  // sliding: speed_cap <= top_speed - 6
constexpr int16_t GRIP_LIMIT = 240;    // |steering sum| * speed above this slides
constexpr int16_t SPIN_LIMIT = 10;     // skid steps before a spin
constexpr int16_t SPIN_LOSS = 2;       // speed lost per spinning frame
constexpr int16_t REBOUND_DECAY = 4;   // speed change per rebounding frame
constexpr int16_t CAR_X_MIN = 16;
constexpr int16_t CAR_X_MAX = 624;
constexpr int16_t PROBE_RADIUS = 9;

// Puts car k on its grid slot of the course and resets its race state,
// speed_cap included (to top_speed).
void init_car(int16_t k, int16_t course);
// Moves car k by one frame on page c from the control bits in input_bits.
void update_car(int16_t course, int16_t k, uint16_t& fastest_lap, int16_t live, int16_t c);
// Highest wall class (0..3) of the cells the car's move on page c touches.
int16_t probe_walls(int16_t course, int16_t k, int16_t c);
// 1 when the segment (x0, y0)-(x1, y1) passes within r of (cx, cy).
int16_t segment_near_point(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t cx, int16_t cy, int16_t r);
