// zoltrax_iconart PALETTE OUTDIR SIZE...: the desktop icon, zoltrax-SIZE.png
// for each size: the red racer on a bend of road with red-and-white kerbs,
// on a rounded square of grass, in the game's palette colours.
#include <cmath>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "canvas.h"
#include "host/monitor/png_writer.h"
#include "palette.h"
#include "racer_model.h"

namespace {

constexpr int kSuper = 4;         // samples per icon pixel, each way
constexpr double kUnits = 256.0;  // the scene is laid out on 256 x 256 units
constexpr double kCorner = 44.0;  // radius of the rounded square
constexpr double kMargin = 8.0;
constexpr double kRoadHalf = 34.0;
constexpr double kKerb = 7.0;
constexpr double kPi = 3.14159265358979;

// The road's centre line: a bend from the bottom left to the top right.
Point2 road_centre(double t) {
    const double a = kPi * (0.95 - 0.9 * t);
    return {150.0 - 150.0 * std::cos(a), 318.0 - 200.0 * std::sin(a)};
}

// The band between offsets `from` and `to` left of the centre line, for t in [t0, t1].
std::vector<Point2> band(double t0, double t1, double from, double to, double unit) {
    std::vector<Point2> left, right;
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double t = t0 + (t1 - t0) * i / steps;
        const Point2 a = road_centre(t - 1e-3), b = road_centre(t + 1e-3), c = road_centre(t);
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        const double nx = -dy / len, ny = dx / len;
        left.push_back({(c.x + nx * from) * unit, (c.y + ny * from) * unit});
        right.push_back({(c.x + nx * to) * unit, (c.y + ny * to) * unit});
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

bool inside_rounded_square(double x, double y) {
    const double lo = kMargin + kCorner, hi = kUnits - kMargin - kCorner;
    const double dx = x < lo ? lo - x : x > hi ? x - hi : 0.0;
    const double dy = y < lo ? lo - y : y > hi ? y - hi : 0.0;
    if (x < kMargin || y < kMargin || x > kUnits - kMargin || y > kUnits - kMargin) return false;
    return dx * dx + dy * dy <= kCorner * kCorner;
}

void draw_scene(Canvas& cv, const Palette16& p) {
    const double unit = cv.width() / kUnits;
    // Grass in mown stripes.
    for (int s = 0; s < 8; ++s)
        cv.rect(0, s * 32 * unit, cv.width(), (s * 32 + 32) * unit,
                palette_colour(p, s % 2 ? pal::GRASS : pal::GRASS_LIGHT));
    // Kerbs on both edges in alternating blocks, then the asphalt over their inner half.
    const int blocks = 14;
    for (int k = 0; k < blocks; ++k) {
        const double t0 = double(k) / blocks, t1 = double(k + 1) / blocks;
        const Colour c = palette_colour(p, k % 2 ? pal::WHITE : pal::RED);
        cv.polygon(band(t0, t1, kRoadHalf - 2, kRoadHalf + kKerb, unit), c);
        cv.polygon(band(t0, t1, -kRoadHalf - kKerb, -kRoadHalf + 2, unit), c);
    }
    cv.polygon(band(0, 1, -kRoadHalf, kRoadHalf, unit), palette_colour(p, pal::ASPHALT));
    for (int k = 0; k < 7; ++k) {
        const double t0 = (2.0 * k + 0.5) / 14, t1 = (2.0 * k + 1.3) / 14;
        cv.polygon(band(t0, t1, -1.5, 1.5, unit), palette_colour(p, pal::ASPHALT_LIGHT));
    }

    // The racer, heading along the road at its middle, with a dark outline.
    const double t = 0.55;
    const Point2 a = road_centre(t - 1e-3), b = road_centre(t + 1e-3), c = road_centre(t);
    const double heading = std::atan2(b.y - a.y, b.x - a.x);
    const double scale = 3.9;
    const auto place = [&](const Part& part, double grow, double ox, double oy) {
        std::vector<Point2> pts;
        for (const Point2& q : part.shape) {
            const double x = q.x * grow, y = -q.y * grow;
            pts.push_back({(c.x + ox + (x * std::cos(heading) - y * std::sin(heading)) * scale) * unit,
                           (c.y + oy + (x * std::sin(heading) + y * std::cos(heading)) * scale) * unit});
        }
        return pts;
    };
    const std::vector<Part> model = racer_model(0);
    for (const Part& part : model)
        for (int d = 0; d < 8; ++d)
            cv.polygon(place(part, 1.0, 3.0 * std::cos(d * kPi / 4), 3.0 * std::sin(d * kPi / 4)),
                       palette_colour(p, pal::INK));
    const uint8_t paints[5] = {pal::RED, pal::WHITE, pal::INK, pal::INK, pal::YELLOW};
    for (const Part& part : model) cv.polygon(place(part, 1.0, 0, 0), palette_colour(p, paints[part.paint]));
}

// Averages the samples of each icon pixel; outside the rounded square is clear.
std::vector<uint32_t> reduce(const Canvas& cv, int size) {
    std::vector<uint32_t> out(size_t(size) * size_t(size));
    const double unit = cv.width() / kUnits;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < kSuper; ++sy)
                for (int sx = 0; sx < kSuper; ++sx) {
                    const int px = x * kSuper + sx, py = y * kSuper + sy;
                    if (!inside_rounded_square((px + 0.5) / unit, (py + 0.5) / unit)) continue;
                    const Colour c = cv.at(px, py);
                    r += c.r, g += c.g, b += c.b, cover += 1;
                }
            const double n = kSuper * kSuper;
            const auto channel = [&](double v) { return uint32_t(std::lround(cover > 0 ? 255.0 * v / cover : 0.0)); };
            out[size_t(y) * size_t(size) + size_t(x)] =
                uint32_t(std::lround(255.0 * cover / n)) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: zoltrax_iconart PALETTE OUTDIR SIZE...\n");
        return 2;
    }
    try {
        const Palette16 palette = read_palette(argv[1]);
        for (int i = 3; i < argc; ++i) {
            const int size = std::stoi(argv[i]);
            if (size < 16 || size > 512) throw std::runtime_error(std::string("bad icon size ") + argv[i]);
            Canvas cv(size * kSuper, size * kSuper);
            draw_scene(cv, palette);
            const std::vector<uint32_t> px = reduce(cv, size);
            std::string error;
            if (!write_png_rgba(std::string(argv[2]) + "/zoltrax-" + argv[i] + ".png", px.data(), size, size, error))
                throw std::runtime_error(error);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zoltrax_iconart: %s\n", e.what());
        return 1;
    }
    return 0;
}
