#pragma once
// The chain of points laid along a course in driving order (zoltpos.NNN),
// closed: after the last point comes the first again.
#include <cstdint>

struct TrackPoint {
    int16_t x;
    int16_t y;
};

constexpr uint16_t TRACK_POINTS_MAX = 256;

extern TrackPoint track_points[TRACK_POINTS_MAX];
extern uint16_t track_point_count;

// 0; ERR_FILE_MISSING when the file cannot be opened or holds no complete
// point (every use of the chain takes an index modulo the count). Files of
// more than 256 points load their first 256.
int16_t load_track_points(int16_t course);
