// The position file: points on the centreline in driving order. Legs are
// made as long as they can be while the centreline stays close to the
// straight line between their ends; the tolerance is the smallest that
// needs no more than the wanted number of points, and the longest legs are
// then split until the count is exact.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "course_build.h"

namespace {

// Largest distance of the centreline between samples a and b (a < b, the
// indices may pass the loop's end) from the chord a-b.
double leg_deviation(const Centreline& c, size_t a, size_t b) {
    const auto& s = c.samples();
    const size_t m = s.size();
    const Sample& p = s[a % m];
    const Sample& q = s[b % m];
    const double dx = q.x - p.x, dy = c.wrap_diff(q.y - p.y), len = std::hypot(dx, dy);
    double worst = 0;
    for (size_t k = a + 1; k < b; ++k) {
        const Sample& r = s[k % m];
        double ex = r.x - p.x, ey = c.wrap_diff(r.y - p.y);
        double t = len > 0 ? std::clamp((ex * dx + ey * dy) / (len * len), 0.0, 1.0) : 0;
        double d = std::hypot(ex - t * dx, ey - t * dy);
        // Measured against that sample's road: what is left of its half-width.
        worst = std::fmax(worst, d / r.w);
    }
    return worst;
}

// Greedy chain from `start` round the loop with legs of at most `tol`
// (deviation as a share of the half-width) and `max_len` samples.
std::vector<size_t> chain(const Centreline& c, size_t start, double tol, size_t max_len) {
    const size_t m = c.samples().size();
    std::vector<size_t> pts{start};
    size_t at = start;
    while (at < start + m) {
        size_t next = at + 1;
        while (next + 1 <= start + m && next + 1 - at <= max_len && leg_deviation(c, at, next + 1) <= tol) ++next;
        if (next >= start + m) break;
        pts.push_back(next);
        at = next;
    }
    // The closing leg back to the start must hold as well.
    if (leg_deviation(c, pts.back(), start + m) > tol && pts.size() > 1) {
        size_t a = pts.back();
        pts.push_back((a + start + m) / 2);
    }
    return pts;
}

}  // namespace

void choose_track_points(const CourseDesc& d, const Centreline& c, CourseBuild& b) {
    const auto& s = c.samples();
    const size_t m = s.size();
    // The first point lies a little ahead of the control line.
    const size_t start = (c.index_at_y(b.line_y) + 60) % m;
    const size_t want = size_t(d.track_points);
    const size_t max_len = m;  // no limit on the leg length of a straight
    double lo = 0.0, hi = 2.0;
    std::vector<size_t> pts = chain(c, start, hi, max_len);
    if (pts.size() > want) throw std::runtime_error("course " + std::to_string(d.number) + " needs more track points");
    for (int it = 0; it < 40; ++it) {
        double mid = (lo + hi) / 2;
        std::vector<size_t> p = chain(c, start, mid, max_len);
        if (p.size() <= want)
            hi = mid, pts = p;
        else
            lo = mid;
    }
    // Split the legs that bend most until the count is exact.
    while (pts.size() < want) {
        size_t worst = 0;
        double wd = -1;
        for (size_t i = 0; i < pts.size(); ++i) {
            size_t a = pts[i], e = i + 1 < pts.size() ? pts[i + 1] : start + m;
            double dev = leg_deviation(c, a, e) + double(e - a) * 1e-4;
            if (e - a >= 2 && dev > wd) wd = dev, worst = i;
        }
        size_t a = pts[worst], e = worst + 1 < pts.size() ? pts[worst + 1] : start + m;
        pts.insert(pts.begin() + long(worst) + 1, (a + e) / 2);
    }
    // A car is 32 pixels wide: legs that wander further than three quarters
    // of the half-width from the centreline put the pilot on the grass.
    double worst = 0;
    for (size_t i = 0; i < pts.size(); ++i)
        worst = std::fmax(worst, leg_deviation(c, pts[i], i + 1 < pts.size() ? pts[i + 1] : start + m));
    if (worst > 0.75)
        throw std::runtime_error("course " + std::to_string(d.number) + ": " + std::to_string(want) +
                                 " track points cannot follow the road; smooth its bends");
    for (size_t k : pts) {
        const Sample& sm = s[k % m];
        if (sm.x < 104 || sm.x > 544)
            throw std::runtime_error("course " + std::to_string(d.number) + ": the centreline leaves x 104..544");
        b.track_x.push_back(int(std::lround(sm.x)));
        b.track_y.push_back(int(std::lround(c.wrap(sm.y))) % int(c.map_height()));
    }
}
