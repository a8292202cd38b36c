#pragma once
// What a car sees of its target point on one page: the point's index in the
// chain and the way to it. The race order, the target's advance and the
// pilot all start from it; a frame finds it once a car and hands it on,
// as nothing between those steps moves the car or changes its target.
#include <cstdint>

#include "course/course_map.h"
#include "course/track_points.h"
#include "records/record_book.h"

struct TrackSight {
    uint16_t at;  // target modulo the chain's length; 0 without points
    int32_t dx;   // point.x - car.x, not reduced; 0 without points
    int16_t dy;   // wrap_dy(car.y, point.y); 0 without points
};

// The sight of the car on page c.
inline TrackSight track_sight(const CarRecord& car, int16_t c) {
    const uint16_t n = track_point_count;
    if (n == 0) return TrackSight{0, 0, 0};
    const uint16_t at = uint16_t(uint16_t(car.target) % n);
    const TrackPoint& point = track_points[at];
    return TrackSight{at, int32_t(point.x) - car.x[c], wrap_dy(car.y[c], point.y)};
}
