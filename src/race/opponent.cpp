/*
 * Moves a car's target on by one once the car is level with it. The caller's sight is reused and
 * taken anew just when the target changes. Advancing before ai_drive_seen therefore makes the car
 * steer for the new point in the same frame.
 */
#include "race/opponent.h"

#include "course/course_map.h"
#include "course/track_points.h"
#include "graphics/vector_angle.h"
#include "input/input.h"
#include "race/control_word.h"
#include "race/laps.h"
#include "records/record_book.h"

namespace {

int16_t magnitude(int v) { return int16_t(v < 0 ? -v : v); }

}  // namespace

void ai_drive(int16_t k, int16_t c) { ai_drive_seen(k, track_sight(car_table[k], c)); }

void advance_target(int16_t k, int16_t c) {
    TrackSight sight = track_sight(car_table[k], c);
    advance_target_seen(k, c, sight);
}

void advance_targets_seen(int16_t count, int16_t c, TrackSight* sights) {
    for (int16_t k = 0; k <= count; ++k) advance_target_seen(k, c, sights[k]);
}

void advance_target_seen(int16_t k, int16_t c, TrackSight& sight) {
    CarRecord& car = car_table[k];
    const uint16_t n = track_point_count;
    if (n == 0) return;
    const uint16_t at = sight.at;
    const TrackPoint& p = track_points[at];
    // The point before, round the closed chain.
    const TrackPoint& q = track_points[at == 0 ? n - 1u : at - 1u];
    const int16_t leg_dy = wrap_dy(q.y, p.y);
    bool passed;
    // The leg's longer axis decides, y on a tie: with x going from 100 to 40 and y differing by
    // 10, the car has passed at x 40 or less.
    if (magnitude(q.x - p.x) > magnitude(leg_dy)) {
        passed = q.x > p.x ? car.x[c] <= p.x : car.x[c] >= p.x;
    } else {
        passed = leg_dy > 0 ? sight.dy <= 0 : sight.dy >= 0;
    }
    if (passed) {
        car.target = int16_t(car.target + 1);
        sight = track_sight(car, c);
    }
}
