/*
 * Draws shapes in continuous colour and reduces them to a four-bit pattern by ordered dithering.
 * The shape methods test pixel centres and pass covered pixels to set, which blends colour and
 * coverage, while fill overwrites both. Once drawing is done, reduce averages each scale x scale
 * block and lets dither_pixel choose the palette index. The hash at the end touches no canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

Colour palette_colour(const Palette16& p, uint8_t index) {
    const Rgb4& c = p[index & 15];
    return Colour{c.r / 15.0, c.g / 15.0, c.b / 15.0};
}

Colour mix(const Colour& a, const Colour& b, double t) {
    return Colour{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Canvas::Canvas(int width, int height)
    : w_(width), h_(height), px_(size_t(width * height)), alpha_(size_t(width * height), 0.0) {}

void Canvas::set(int x, int y, const Colour& c, double alpha) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    size_t i = size_t(y * w_ + x);
    px_[i] = mix(px_[i], c, alpha);
    // Coverage builds up towards 1: two layers of 0.5 give 0.75.
    alpha_[i] = alpha_[i] + (1.0 - alpha_[i]) * alpha;
}

void Canvas::fill(const Colour& c) {
    std::fill(px_.begin(), px_.end(), c);
    std::fill(alpha_.begin(), alpha_.end(), 1.0);
}

void Canvas::rect(double x0, double y0, double x1, double y1, const Colour& c) {
    // A pixel counts when its centre lies in the half-open range, so rectangles that share an edge
    // neither overlap nor leave a gap: 1.5 to 3.5 covers pixels 1 and 2, and one starting at 3.5
    // begins with pixel 3.
    for (int y = std::max(0, int(std::ceil(y0 - 0.5))); y < h_ && y + 0.5 < y1; ++y)
        for (int x = std::max(0, int(std::ceil(x0 - 0.5))); x < w_ && x + 0.5 < x1; ++x) set(x, y, c);
}

void Canvas::disc(double cx, double cy, double r, const Colour& c) {
    for (int y = std::max(0, int(cy - r - 1)); y < h_ && y <= int(cy + r + 1); ++y)
        for (int x = std::max(0, int(cx - r - 1)); x < w_ && x <= int(cx + r + 1); ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) set(x, y, c);
        }
}

void Canvas::polygon(const std::vector<Point2>& pts, const Colour& c) {
    if (pts.size() < 3) return;
    double ymin = pts[0].y;
    double ymax = ymin;
    for (const Point2& p : pts) ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    std::vector<double> xs;
    for (int y = std::max(0, int(ymin)); y < h_ && y <= int(ymax) + 1; ++y) {
        double sy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            const Point2& a = pts[i];
            const Point2& b = pts[(i + 1) % pts.size()];
            // The one-sided comparison counts a corner lying exactly on the scan line
            // consistently, so crossings come in pairs. Horizontal edges never pass it, which
            // keeps the division from meeting zero.
            if ((a.y <= sy) != (b.y <= sy)) xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2)
            for (int x = std::max(0, int(std::ceil(xs[i] - 0.5))); x < w_ && x + 0.5 < xs[i + 1]; ++x) set(x, y, c);
    }
}

namespace {

constexpr int BAYER4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

double dist2(const Colour& a, const Colour& b) {
    double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return 0.30 * dr * dr + 0.59 * dg * dg + 0.11 * db * db;
}

}  // namespace

// Bit i of allowed admits palette index i; pairs are built from admitted colours only.
uint8_t dither_pixel(const Colour& c, int x, int y, const Palette16& palette, uint16_t allowed) {
    // Best pair of palette colours and mixing ratio; pairs of very different
    // colours pay a penalty so that edges dither between neighbours only.
    Colour pc[16];
    for (int i = 0; i < 16; ++i) pc[i] = palette_colour(palette, uint8_t(i));
    double best = 1e9;
    int bi = 0, bj = 0;
    double bt = 0;
    for (int i = 0; i < 16; ++i) {
        if (!(allowed >> i & 1)) continue;
        for (int j = i; j < 16; ++j) {
            if (!(allowed >> j & 1)) continue;
            double t = 0;
            Colour d{pc[j].r - pc[i].r, pc[j].g - pc[i].g, pc[j].b - pc[i].b};
            double dd = d.r * d.r + d.g * d.g + d.b * d.b;
            // Projects the wanted colour onto the line between the pair. When i equals j the
            // length is zero and t stays 0, which lets a single colour compete as well.
            if (dd > 0)
                t = std::clamp(((c.r - pc[i].r) * d.r + (c.g - pc[i].g) * d.g + (c.b - pc[i].b) * d.b) / dd, 0.0, 1.0);
            // Sixteenths match the 16 thresholds below: t = 0.25 exceeds those of matrix entries 0
            // to 3, so 4 pixels in each 4 x 4 tile take the second colour.
            t = std::round(t * 16.0) / 16.0;
            // The penalty is largest at an even mix and vanishes at t = 0 or 1, where only one
            // colour shows.
            double e = dist2(c, mix(pc[i], pc[j], t)) + 0.12 * dist2(pc[i], pc[j]) * t * (1 - t);
            if (e < best) best = e, bi = i, bj = j, bt = t;
        }
    }
    double threshold = (BAYER4[y & 3][x & 3] + 0.5) / 16.0;
    return uint8_t(bt > threshold ? bj : bi);
}

Pattern4 Canvas::reduce(int scale, const Palette16& palette, bool transparent) const {
    Pattern4 p;
    p.width = w_ / scale;
    p.height = h_ / scale;
    p.pixels.assign(size_t(p.width * p.height), 0);
    // With transparency, index 0 is kept for see-through pixels, so dithering must not choose it.
    const uint16_t allowed = transparent ? 0xFFFE : 0xFFFF;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            Colour sum;
            double a = 0;
            for (int j = 0; j < scale; ++j)
                for (int i = 0; i < scale; ++i) {
                    size_t k = size_t((y * scale + j) * w_ + x * scale + i);
                    double al = alpha_[k];
                    // Weighting by alpha keeps unpainted pixels from tinting the average.
                    sum.r += px_[k].r * al, sum.g += px_[k].g * al, sum.b += px_[k].b * al;
                    a += al;
                }
            double n = double(scale * scale);
            // At scale 4 a block needs a total alpha of at least 8 out of 16; below that it stays
            // index 0.
            if (transparent && a < n * 0.5) continue;
            if (a <= 0) continue;
            Colour c{sum.r / a, sum.g / a, sum.b / a};
            p.pixels[size_t(y * p.width + x)] = dither_pixel(c, x, y, palette, allowed);
        }
    return p;
}

double hash01(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    // Keeping 24 bits and dividing by 2^24 gives a value from 0 up to but not including 1, the
    // same for the same inputs.
    return double(h & 0xFFFFFF) / double(0x1000000);
}
