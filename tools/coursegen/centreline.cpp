/*
 * Turns a closed ring of control points into evenly spaced samples with heading and smoothed
 * curvature, and answers nearest-point queries on a map that wraps in y. The constructor's passes
 * depend on their order: dense curve, equal steps, headings from neighbouring samples, curvature
 * from headings, then buckets that list sample indices by 32-pixel band of wrapped y. Sample y
 * itself stays unwrapped, so the queries compare it through wrap_diff.
 */
#include "centreline.h"

#include <cmath>
#include <stdexcept>

namespace {

struct P3 {
    double x, y, w;
};

P3 catmull_rom(const P3& a, const P3& b, const P3& c, const P3& d, double t) {
    auto f = [t](double p0, double p1, double p2, double p3) {
        return 0.5 * (2 * p1 + (-p0 + p2) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t * t +
                      (-p0 + 3 * p1 - 3 * p2 + p3) * t * t * t);
    };
    return {f(a.x, b.x, c.x, d.x), f(a.y, b.y, c.y, d.y), f(a.w, b.w, c.w, d.w)};
}

constexpr double PI = 3.14159265358979323846;

}  // namespace

Centreline::Centreline(const std::vector<ControlPoint>& points, double map_height) : h_(map_height) {
    const size_t n = points.size();
    // With n = 5, cp(-1) is point 4 with h_ added to its y and cp(5) is point 0 with h_
    // subtracted, so the curve runs smoothly across the map's top.
    auto cp = [&](long i) {
        long k = ((i % long(n)) + long(n)) % long(n);
        double shift = double((i - k) / long(n)) * h_;  // each loop further up is one map height less
        const ControlPoint& p = points[size_t(k)];
        return P3{p.x, p.y - shift, p.half_width};
    };
    // Dense curve, then resampled at equal steps along its length.
    std::vector<P3> dense;
    for (long i = 0; i < long(n); ++i)
        for (int s = 0; s < 400; ++s) dense.push_back(catmull_rom(cp(i - 1), cp(i), cp(i + 1), cp(i + 2), s / 400.0));
    dense.push_back(cp(long(n)));
    double total = 0;
    std::vector<double> at(dense.size(), 0);
    for (size_t i = 1; i < dense.size(); ++i) {
        total += std::hypot(dense[i].x - dense[i - 1].x, dense[i].y - dense[i - 1].y);
        at[i] = total;
    }
    const size_t count = size_t(total / spacing());
    size_t j = 0;
    for (size_t k = 0; k < count; ++k) {
        // k stops at count - 1, one step short of the end, so the start of the loop is not stored
        // twice.
        double s = double(k) * total / double(count);
        while (j + 1 < dense.size() && at[j + 1] < s) ++j;
        double t = at[j + 1] > at[j] ? (s - at[j]) / (at[j + 1] - at[j]) : 0;
        const P3& a = dense[j];
        const P3& b = dense[j + 1];
        samples_.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.w + (b.w - a.w) * t, 0, 0});
    }
    const size_t m = samples_.size();
    for (size_t k = 0; k < m; ++k) {
        const Sample& a = samples_[(k + m - 1) % m];
        const Sample& b = samples_[(k + 1) % m];
        // Map y grows downward, hence the minus; wrap_diff removes the map-height jump between the
        // last sample and the first.
        samples_[k].heading = std::atan2(-wrap_diff(b.y - a.y), b.x - a.x);
    }
    std::vector<double> turn(m);
    for (size_t k = 0; k < m; ++k) {
        // A heading going from 3.1 to -3.1 differs by -6.2, which becomes about +0.08: a slight
        // left bend, not a full spin.
        double d = samples_[(k + 1) % m].heading - samples_[k].heading;
        while (d > PI) d -= 2 * PI;
        while (d < -PI) d += 2 * PI;
        turn[k] = d / spacing();
    }
    const long window = 30;
    for (size_t k = 0; k < m; ++k) {
        double sum = 0;
        for (long d = -window; d <= window; ++d) sum += turn[size_t((long(k) + d + long(m)) % long(m))];
        samples_[k].curvature = sum / double(2 * window + 1);
    }
    buckets_.assign(size_t(h_ / BUCKET), {});
    // wrap can round a tiny negative y up to h_ itself; the modulo sends that to bucket 0 instead
    // of past the end.
    for (size_t k = 0; k < m; ++k) buckets_[size_t(wrap(samples_[k].y) / BUCKET) % buckets_.size()].push_back(k);
}

double Centreline::wrap(double y) const {
    double r = std::fmod(y, h_);
    return r < 0 ? r + h_ : r;
}

double Centreline::wrap_diff(double d) const {
    d = wrap(d);
    return d >= h_ / 2 ? d - h_ : d;
}

Nearest Centreline::nearest(double x, double y, double max_dist) const {
    return nearest_in(x, y, max_dist, 0, samples_.size() - 1);
}

Nearest Centreline::nearest_in(double x, double y, double max_dist, size_t first, size_t last) const {
    Nearest best;
    double best2 = 1e18;
    const double max2 = max_dist * max_dist;
    const long nb = long(buckets_.size());
    const size_t m = samples_.size();
    auto in_range = [&](size_t k) {
        if (first <= last) return k >= first && k <= last;
        return k >= first || k <= last;  // range over the loop's end
    };
    // y = 10 with max_dist 50 gives bands -2 to 1; the modulo below turns the negative ones into
    // the last two buckets.
    const long b0 = long(std::floor((y - max_dist) / BUCKET)), b1 = long(std::floor((y + max_dist) / BUCKET));
    for (long b = b0; b <= b1; ++b)
        for (size_t k : buckets_[size_t(((b % nb) + nb) % nb)]) {
            if (!in_range(k % m)) continue;
            const Sample& s = samples_[k];
            const double dx = x - s.x, dy = wrap_diff(y - s.y), d2 = dx * dx + dy * dy;
            if (d2 < best2 && d2 <= max2) best2 = d2, best.index = k;
        }
    if (best2 <= max2) best.dist = std::sqrt(best2);
    return best;
}

size_t Centreline::index_at_y(double y) const {
    for (size_t k = 0; k + 1 < samples_.size(); ++k) {
        double a = wrap_diff(samples_[k].y - y), b = wrap_diff(samples_[k + 1].y - y);
        // Smaller y is further up: for y = 4088, samples at 4089 and 4087 give 1 and -1, and the
        // second one's index is returned.
        if (a >= 0 && b < 0) return k + 1;
    }
    throw std::runtime_error("the centreline never reaches y = " + std::to_string(y));
}
