// Cars: a top-view polygon model of an open-wheel racer per design, turned
// to the 32 steering steps, dithered down and given a dark outline.
#include <cmath>

#include "art.h"
#include "canvas.h"
#include "racer_model.h"

namespace {

// Canvas samples per picture pixel in each direction, which makes the canvas 128 x 128 for a 32 x
// 32 picture.
constexpr int S = 4;
constexpr int N = 32 * S;

}  // namespace

// Returns the pictures design by design, so design d at heading step is entry d * 32 + step. The
// model is turned before it is drawn and reduced, so no finished picture is ever rotated.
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
            // Step 8 is a quarter turn and points the car up. Canvas rows grow downwards, which is
            // why y is subtracted from the centre when the points are placed.
            const double a = double(step) * 6.2831853 / 32.0;
            const double ca = std::cos(a), sa = std::sin(a);
            Canvas cv(N, N);
            // Parts are painted in model order, so a later part covers an earlier one where they
            // overlap.
            for (const Part& part : model) {
                std::vector<Point2> pts;
                for (const Point2& q : part.shape)
                    pts.push_back({N / 2.0 + (q.x * ca - q.y * sa) * S, N / 2.0 - (q.x * sa + q.y * ca) * S});
                uint8_t col = part.paint == 0   ? designs[d].body
                              : part.paint == 1 ? designs[d].trim
                              : part.paint == 2 ? pal::INK
                              : part.paint == 3 ? pal::INK
                                                : designs[d].helmet;
                cv.polygon(pts, palette_colour(palette, col));
            }
            Pattern4 p = cv.reduce(S, palette, true);
            // Dark outline around the car so that it reads on any ground.
            Pattern4 outlined = p;
            // Neighbours are read from p while the ink goes into outlined. Writing into p would
            // let new ink pixels count as car and spread the outline across the picture. Diagonal
            // neighbours do not count, and a car pixel on the picture's border gets no outline
            // beyond it.
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x) {
                    if (p.pixels[size_t(y * 32 + x)] != 0) continue;
                    bool near = false;
                    for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < 32 && ny < 32 && p.pixels[size_t(ny * 32 + nx)] != 0)
                            near = true;
                    }
                    if (near) outlined.pixels[size_t(y * 32 + x)] = pal::INK;
                }
            out.push_back(outlined);
        }
    }
    return out;
}
