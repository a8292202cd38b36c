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
    int rows = 0;
    std::vector<uint8_t> map;       // rows x 40 tile bytes
    std::vector<uint8_t> overlay;   // 48 x 40 overlay codes, or empty
    int overlay_first_row = 0;
    std::vector<Gate> gates;
    std::vector<int> track_x, track_y;
    int grid_x[8] = {}, grid_y[8] = {};
    int line_x_min = 0, line_x_max = 0, line_y = 0;
};

constexpr int OVERLAY_ROWS = 48;

// Per-cell facts of the base map that the overlays and the points use.
struct CellFacts {
    int rows = 0;
    std::vector<double> centre_dist, centre_w;  // distance to the centreline and half-width there
    std::vector<uint8_t> inside;                 // road or run-off (inside the walls)
    std::vector<uint8_t> road;                   // all four corners on the road
    size_t at(int row, int col) const { return size_t(row * 40 + col); }
};

CourseBuild build_base_map(const CourseDesc& d, const Centreline& c, CellFacts& facts);
void build_shadow_overlay(const CourseDesc& d, const Centreline& c, CourseBuild& b);
void build_bridge_overlay(const CourseDesc& d, const Centreline& c, const CellFacts& facts, CourseBuild& b);
// The position file's points: on the centreline, the first one ahead of the
// control line, placed so that the straight legs between them stay on the road.
void choose_track_points(const CourseDesc& d, const Centreline& c, CourseBuild& b);
