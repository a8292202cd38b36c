#include "racer_model.h"

namespace {

std::vector<Point2> box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

}  // namespace

std::vector<Part> racer_model(int design) {
    std::vector<Part> m;
    // Wheels first, the bodywork covers their inner edges.
    for (double side : {-1.0, 1.0}) {
        m.push_back({box(5, side * 5.2, 10, side * 8.6), 2});
        m.push_back({box(-11, side * 5.2, -4.5, side * 9.2), 2});
    }
    // Side pods and engine cover.
    m.push_back({{{-9, -5.2}, {2, -4.8}, {5, -2.8}, {5, 2.8}, {2, 4.8}, {-9, 5.2}, {-10.5, 3}, {-10.5, -3}}, 0});
    // Nose cone.
    m.push_back({{{3, -2.6}, {12.5, -1.4}, {13.2, 0}, {12.5, 1.4}, {3, 2.6}}, design == 1 ? 1 : 0});
    // Front wing and rear wing.
    m.push_back({box(11, -7.2, 13.6, 7.2), 1});
    m.push_back({box(-13.6, -7.6, -10.4, 7.6), 1});
    // Racing stripe down the middle.
    m.push_back({box(-10, -1.0, 12, 1.0), design == 2 ? 2 : 1});
    // Cockpit and driver.
    m.push_back({{{-3.5, -2.2}, {2.5, -1.8}, {3.5, 0}, {2.5, 1.8}, {-3.5, 2.2}}, 3});
    m.push_back({{{-2.2, -1.3}, {0.2, -1.3}, {0.8, 0}, {0.2, 1.3}, {-2.2, 1.3}}, 4});
    return m;
}
