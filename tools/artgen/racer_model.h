#pragma once
// The top-view polygon model of the open-wheel racer the cars and the icon
// are drawn from.
#include <vector>

#include "canvas.h"

struct Part {
    std::vector<Point2> shape;  // car units: x forward, y to the left, centre 0
    int paint;                  // 0 body, 1 trim, 2 ink, 3 cockpit, 4 helmet
};

// The parts of design 0, 1 or 2, back to front in drawing order.
std::vector<Part> racer_model(int design);
