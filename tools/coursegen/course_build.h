#pragma once
// Everything the generator makes of one course.
#include <cstdint>
#include <vector>

#include "centreline.h"
#include "course_desc.h"

struct Gate {
    int x_min, x_max, y, delta;
};

struct CourseBuild {
    std::vector<uint8_t> map;      // rows x 40 tile bytes
    std::vector<uint8_t> overlay;  // 48 x 40 overlay codes, or empty
    int overlay_first_row = 0;
    std::vector<Gate> gates;
    std::vector<int> track_x, track_y;
    int grid_x[8] = {}, grid_y[8] = {};
    int line_x_min = 0, line_x_max = 0, line_y = 0;
};

constexpr int OVERLAY_ROWS = 48;

CourseBuild build_base_map(const CourseDesc& d, const Centreline& c);
void build_shadow_overlay(const CourseDesc& d, const Centreline& c, CourseBuild& b);
void build_bridge_overlay(const Centreline& c, CourseBuild& b);
// Throws unless every gate lies inside its overlay with no wall cell, of
// the overlay or of the map, in its x range on its row or the rows next to it.
void check_gates(const CourseBuild& b);
// The position file's points: on the centreline, the first one ahead of the
// control line, placed so that the straight legs between them stay on the road.
void choose_track_points(const CourseDesc& d, const Centreline& c, CourseBuild& b);
