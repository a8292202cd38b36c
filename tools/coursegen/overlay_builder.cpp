// Overlay maps: a band of shadow across a course, and the bridge where a
// course crosses itself (the upward pass raised, the other running below).
#include <cmath>
#include <stdexcept>

#include "course_build.h"
#include "tile_codes.h"

namespace {

constexpr uint8_t OV_NONE = 0x00, OV_SHADOW = 0x01, OV_EDGE = 0x80;

}  // namespace

void build_shadow_overlay(const CourseDesc& d, const Centreline& c, CourseBuild& b) {
    // The shadow of a high footbridge and its stairs, falling across the
    // road at a slant.
    b.overlay_first_row = d.shadow_first_row;
    b.overlay.assign(size_t(OVERLAY_ROWS * 40), OV_NONE);
    const double mid = (d.shadow_first_row + OVERLAY_ROWS / 2.0) * 16;
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < 40; ++k) {
            double x = k * 16.0 + 8, y = (d.shadow_first_row + r) * 16.0 + 8;
            double v = c.wrap_diff(y - mid) + 0.5 * (x - 320);
            bool deck = std::fabs(v) < 88;
            bool stair = std::fabs(v - 200) < 40 && (x < 120 || x > 520);
            if (deck || stair) b.overlay[size_t(r * 40 + k)] = OV_SHADOW;
        }
}

void build_bridge_overlay(const Centreline& c, CourseBuild& b) {
    const auto& s = c.samples();
    const size_t m = s.size();
    // The crossing: two stretches far apart along the loop that meet.
    size_t ia = 0, ib = 0;
    double best = 1e9;
    for (size_t i = 0; i < m; i += 2)
        for (size_t j = i + 200; j < m; j += 2) {
            if (m - j + i < 200) continue;
            double dd = std::hypot(s[i].x - s[j].x, c.wrap_diff(s[i].y - s[j].y));
            if (dd < best) best = dd, ia = i, ib = j;
        }
    if (best > 8) throw std::runtime_error("the bridge course does not cross itself");
    // The raised pass is the one running more upright (the gates are
    // horizontal lines); the other runs below it.
    size_t up = std::fabs(std::sin(s[ia].heading)) >= std::fabs(std::sin(s[ib].heading)) ? ia : ib;
    size_t low = up == ia ? ib : ia;
    const double cy = c.wrap(s[up].y);
    b.overlay_first_row = int(cy / 16) - OVERLAY_ROWS / 2;
    b.overlay.assign(size_t(OVERLAY_ROWS * 40), OV_NONE);
    auto pass_range = [&](size_t centre, size_t& first, size_t& last) {
        first = (centre + m - 300) % m;  // 600 px either way covers the band
        last = (centre + 300) % m;
    };
    size_t uf, ul, lf, ll;
    pass_range(up, uf, ul);
    pass_range(low, lf, ll);
    const double wu = s[up].w, wl = s[low].w;
    std::vector<uint8_t> raised(size_t(OVERLAY_ROWS * 40), 0), under(size_t(OVERLAY_ROWS * 40), 0);
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < 40; ++k) {
            const double y = (b.overlay_first_row + r) * 16.0;
            // A cell belongs to the raised road when its centre or a corner is on it.
            bool on = false, below = false;
            for (auto [dx, dy] : {std::pair{8.0, 8.0}, {0.0, 0.0}, {16.0, 0.0}, {0.0, 16.0}, {16.0, 16.0}}) {
                if (c.nearest_in(k * 16.0 + dx, y + dy, wu, uf, ul).dist <= wu) on = true;
                if (c.nearest_in(k * 16.0 + dx, y + dy, wl + 4, lf, ll).dist <= wl + 4) below = true;
            }
            raised[size_t(r * 40 + k)] = on;
            under[size_t(r * 40 + k)] = below;
        }
    auto get = [&](const std::vector<uint8_t>& v, int r, int k) {
        return r >= 0 && r < OVERLAY_ROWS && k >= 0 && k < 40 && v[size_t(r * 40 + k)];
    };
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < 40; ++k) {
            size_t i = size_t(r * 40 + k);
            if (raised[i]) {
                b.overlay[i] = under[i] ? OV_SHADOW : OV_NONE;
                continue;
            }
            bool beside = false;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dk = -1; dk <= 1; ++dk) beside = beside || get(raised, r + dr, k + dk);
            if (!beside) continue;
            // Parapets where the road below passes under the side of the bridge.
            const bool left = get(raised, r, k + 1), right = get(raised, r, k - 1);
            if (under[i] && (left || right)) {
                bool top = !get(under, r - 1, k) || !(get(raised, r - 1, k + 1) || get(raised, r - 1, k - 1));
                bool bottom = !get(under, r + 1, k) || !(get(raised, r + 1, k + 1) || get(raised, r + 1, k - 1));
                uint8_t first = left ? tile::BRIDGE_LEFT_TOP : tile::BRIDGE_RIGHT_TOP;
                b.overlay[i] = uint8_t(first + (top ? 0 : bottom ? 2 : 1));
            } else {
                b.overlay[i] = OV_EDGE;
            }
        }
    // Gates across the raised road, clear of every other stretch of the
    // course: going up the first raises a car, the second lowers it again.
    // The raised pass's sample at map y.
    auto on_pass = [&](double y) -> const Sample& {
        size_t best_k = up;
        double best_d = 1e9;
        for (size_t n = 0; n <= 600; ++n) {
            size_t k = (uf + n) % m;
            double dy = std::fabs(c.wrap_diff(s[k].y - y));
            if (dy < best_d) best_d = dy, best_k = k;
        }
        return s[best_k];
    };
    const size_t others_first = (ul + 1) % m, others_last = (uf + m - 1) % m;
    auto clear_of_others = [&](double y) {
        const Sample& sm = on_pass(y);
        for (double x = sm.x - wu - 24; x <= sm.x + wu + 24; x += 4)
            if (c.nearest_in(x, y, wl + 24, others_first, others_last).dist <= wl + 24) return false;
        return true;
    };
    double y_low = cy, y_high = cy;
    while (!clear_of_others(y_low)) y_low += 4;
    while (!clear_of_others(y_high)) y_high -= 4;
    const double band_top = b.overlay_first_row * 16.0, band_bottom = band_top + OVERLAY_ROWS * 16.0;
    if (y_low + 16 >= band_bottom || y_high - 16 < band_top)
        throw std::runtime_error("the bridge does not fit its band");
    auto gate = [&](double y, int delta) {
        const Sample& sm = on_pass(y);
        b.gates.push_back({int(std::lround(sm.x - wu - 16)), int(std::lround(sm.x + wu + 16)), int(c.wrap(y)), delta});
    };
    // A pass that goes up crosses the lower gate first.
    const bool goes_up = std::sin(s[up].heading) > 0;
    gate(y_low + 8, goes_up ? 1 : -1);
    gate(y_high - 8, goes_up ? -1 : 1);
}
