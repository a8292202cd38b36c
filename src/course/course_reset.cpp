/*
 * Zeroes the course map, both screen caches and the track points along with their counts; with
 * map_rows at 0, wrap_y answers 0.
 */
#include "course/course_reset.h"

#include <cstring>

#include "course/course_map.h"
#include "course/course_view.h"
#include "course/track_points.h"

void course_reset() {
    std::memset(course_map, 0, sizeof course_map);
    map_rows = 0;
    std::memset(screen_base_tiles, 0, sizeof screen_base_tiles);
    std::memset(screen_overlay_codes, 0, sizeof screen_overlay_codes);
    std::memset(track_points, 0, sizeof track_points);
    track_point_count = 0;
}
