#pragma once
// A course description as written in data/courses/*.txt.
#include <cstdint>
#include <string>
#include <vector>

struct ControlPoint {
    double x, y, half_width;  // map pixels; y may run past the map's top
};

struct StandRun {
    double y_top, y_bottom;  // grandstand beside the track between these y
    int side;                // -1 left of the track, +1 right
};

struct Lake {
    double x, y, radius;  // a pond in the scenery, with a sandy shore
};

struct CourseDesc {
    int number = 0;
    int rows = 512;
    uint32_t seed = 1;
    double runoff = 48;                // slow ground between kerb and wall
    int track_points = 0;              // points of the position file
    double line_y = 0;                 // control line
    std::vector<ControlPoint> points;  // driving order, one loop upward
    bool shadow = false;               // overlay 0: a band of shadow
    int shadow_first_row = 0;
    bool bridge = false;  // overlay 0: the bridge where the track crosses itself
    double tree_density = 0.25;
    std::vector<StandRun> stands;
    std::vector<Lake> lakes;
};

// Throws with the file name and line on a malformed description.
CourseDesc read_course_desc(const std::string& path);
