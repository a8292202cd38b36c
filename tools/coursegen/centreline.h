#pragma once
// The course's centreline: a closed Catmull-Rom curve through the control
// points, one loop up the map, sampled every two pixels of its length, with
// the distance from any map position to it.
#include <cstddef>
#include <vector>

#include "course_desc.h"

struct Sample {
    double x, y;       // y unwrapped: falls by the map height over the loop
    double w;          // road half-width
    double heading;    // radians, 0 = right, pi/2 = up
    double curvature;  // 1/radius, positive for a left bend, smoothed
};

struct Nearest {
    double dist = 1e9;
    size_t index = 0;
};

class Centreline {
public:
    Centreline(const std::vector<ControlPoint>& points, double map_height);

    const std::vector<Sample>& samples() const { return samples_; }
    double map_height() const { return h_; }
    double spacing() const { return 2.0; }

    // Map y reduced into 0..H, and a y difference into -H/2..H/2.
    double wrap(double y) const;
    double wrap_diff(double d) const;

    // Nearest sample within max_dist (dist 1e9 when none). With a range,
    // only samples first..last (inclusive, may pass the loop's end) count.
    Nearest nearest(double x, double y, double max_dist) const;
    Nearest nearest_in(double x, double y, double max_dist, size_t first, size_t last) const;

    // First sample index at which the curve reaches map y (wrapped) going up.
    size_t index_at_y(double y) const;

private:
    double h_;
    std::vector<Sample> samples_;
    static constexpr int BUCKET = 32;
    std::vector<std::vector<size_t>> buckets_;
};
