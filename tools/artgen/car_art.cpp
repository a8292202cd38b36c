// Cars: a top-view polygon model of an open-wheel racer per design, turned
// to the 32 steering steps, dithered down and given a dark outline.
#include <cmath>

#include "art.h"
#include "canvas.h"

namespace {

constexpr int S = 4;
constexpr int N = 32 * S;

struct Part {
    std::vector<Point2> shape;  // car units: x forward, y to the left, centre 0
    int paint;                  // 0 body, 1 trim, 2 ink, 3 cockpit, 4 helmet
};

std::vector<Point2> box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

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

}  // namespace

std::vector<Pattern4> draw_cars(const Palette16& palette) {
    struct Design {
        uint8_t body, trim, helmet;
    };
    const Design designs[3] = {
        {pal::RED, pal::WHITE, pal::YELLOW},
        {pal::BLUE, pal::YELLOW, pal::WHITE},
        {pal::ORANGE, pal::WHITE, pal::SKY},
    };
    std::vector<Pattern4> out;
    for (int d = 0; d < 3; ++d) {
        const auto model = racer_model(d);
        for (int step = 0; step < 32; ++step) {
            const double a = double(step) * 6.2831853 / 32.0;
            const double ca = std::cos(a), sa = std::sin(a);
            Canvas cv(N, N);
            for (const Part& part : model) {
                std::vector<Point2> pts;
                for (const Point2& q : part.shape)
                    pts.push_back({N / 2.0 + (q.x * ca - q.y * sa) * S, N / 2.0 - (q.x * sa + q.y * ca) * S});
                uint8_t col = part.paint == 0 ? designs[d].body
                            : part.paint == 1 ? designs[d].trim
                            : part.paint == 2 ? pal::INK
                            : part.paint == 3 ? pal::INK
                                              : designs[d].helmet;
                cv.polygon(pts, palette_colour(palette, col));
            }
            Pattern4 p = cv.reduce(S, palette, true);
            // Dark outline around the car so that it reads on any ground.
            Pattern4 outlined = p;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    if (p.pixels[size_t(y * 32 + x)] != 0) continue;
                    bool near = false;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < 32 && ny < 32 && p.pixels[size_t(ny * 32 + nx)] != 0) near = true;
                    }
                    if (near) outlined.pixels[size_t(y * 32 + x)] = pal::INK;
                }
            out.push_back(outlined);
        }
    }
    return out;
}
