// Overlay maps: a band of shadow across a course, and the bridge where a
// course crosses itself (the upward pass raised, the other running below).
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "course/course_map.h"
#include "course_build.h"
#include "tile_codes.h"

namespace {

// Samples either way of a crossing that a pass through the band spans:
// 600 px along the loop (samples lie 2 px apart) cover the band.
constexpr size_t PASS_REACH = 300;

// One pass of the course through the bridge's band: the sample where it
// crosses the other pass, and the first and last samples of its span.
struct Pass {
    size_t centre, first, last;
    double half_width;
};

Pass pass_through(const Centreline& c, size_t centre) {
    const size_t m = c.samples().size();
    return {centre, (centre + m - PASS_REACH) % m, (centre + PASS_REACH) % m, c.samples()[centre].w};
}

struct Crossing {
    Pass raised, below;
};

// The crossing: two stretches far apart along the loop that meet. The
// raised pass is the one running more upright (the gates are horizontal
// lines); the other runs below it.
Crossing find_crossing(const Centreline& c) {
    const auto& s = c.samples();
    const size_t m = s.size();
    size_t ia = 0, ib = 0;
    double best = 1e9;
    for (size_t i = 0; i < m; i += 2)
        for (size_t j = i + 200; j < m; j += 2) {
            if (m - j + i < 200) continue;
            double dd = std::hypot(s[i].x - s[j].x, c.wrap_diff(s[i].y - s[j].y));
            if (dd < best) best = dd, ia = i, ib = j;
        }
    if (best > 8) throw std::runtime_error("the bridge course does not cross itself");
    const size_t up = std::fabs(std::sin(s[ia].heading)) >= std::fabs(std::sin(s[ib].heading)) ? ia : ib;
    const size_t low = up == ia ? ib : ia;
    return {pass_through(c, up), pass_through(c, low)};
}

// One flag per cell of the band, 40 to a row; cells outside it are clear.
class BandCells {
public:
    BandCells() : cells_(size_t(OVERLAY_ROWS * MAP_COLUMNS), 0) {}
    bool operator()(int r, int k) const {
        return r >= 0 && r < OVERLAY_ROWS && k >= 0 && k < MAP_COLUMNS && cells_[size_t(r * MAP_COLUMNS + k)];
    }
    void set(int r, int k) { cells_[size_t(r * MAP_COLUMNS + k)] = 1; }

private:
    std::vector<uint8_t> cells_;
};

// The cells of the band a pass covers: those with their centre or a corner
// within `reach` of its centreline.
BandCells cells_of(const Centreline& c, const Pass& pass, double reach, int first_row) {
    BandCells cells;
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < MAP_COLUMNS; ++k) {
            const double x = k * 16.0, y = (first_row + r) * 16.0;
            for (auto [dx, dy] : {std::pair{8.0, 8.0}, {0.0, 0.0}, {16.0, 0.0}, {0.0, 16.0}, {16.0, 16.0}})
                if (c.nearest_in(x + dx, y + dy, reach, pass.first, pass.last).dist <= reach) {
                    cells.set(r, k);
                    break;
                }
        }
    return cells;
}

// The code of a cell beside the raised road: a parapet where the road
// below passes under the side of the bridge, else an invisible edge.
uint8_t side_code(const BandCells& raised, const BandCells& under, int r, int k) {
    const bool left = raised(r, k + 1), right = raised(r, k - 1);
    if (!under(r, k) || !(left || right)) return OVERLAY_EDGE;
    const bool top = !under(r - 1, k) || !(raised(r - 1, k + 1) || raised(r - 1, k - 1));
    const bool bottom = !under(r + 1, k) || !(raised(r + 1, k + 1) || raised(r + 1, k - 1));
    const uint8_t first = left ? tile::BRIDGE_LEFT_TOP : tile::BRIDGE_RIGHT_TOP;
    return uint8_t(first + (top ? 0 : bottom ? 2 : 1));
}

bool beside(const BandCells& raised, int r, int k) {
    for (int dr = -1; dr <= 1; ++dr)
        for (int dk = -1; dk <= 1; ++dk)
            if (raised(r + dr, k + dk)) return true;
    return false;
}

// The raised road shades the road below it; the cells round it are its sides.
void paint_bridge(const BandCells& raised, const BandCells& under, CourseBuild& b) {
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < MAP_COLUMNS; ++k) {
            uint8_t& code = b.overlay[size_t(r * MAP_COLUMNS + k)];
            if (raised(r, k))
                code = under(r, k) ? OVERLAY_SHADOW : OVERLAY_NONE;
            else if (beside(raised, r, k))
                code = side_code(raised, under, r, k);
        }
}

// Gates across the raised road, clear of every other stretch of the
// course: going up the first raises a car, the second lowers it again.
class GatePlacer {
public:
    GatePlacer(const Centreline& c, const Crossing& x, const BandCells& raised, CourseBuild& b)
        : c_(c), x_(x), raised_(raised), b_(b) {}

    void place() {
        const double cy = c_.wrap(c_.samples()[x_.raised.centre].y);
        double y_low = cy, y_high = cy;
        while (!clear_of_others(y_low)) y_low += 4;
        while (!clear_of_others(y_high)) y_high -= 4;
        const double band_top = b_.overlay_first_row * 16.0, band_bottom = band_top + OVERLAY_ROWS * 16.0;
        if (y_low + 16 >= band_bottom || y_high - 16 < band_top)
            throw std::runtime_error("the bridge does not fit its band");
        // A pass that goes up crosses the lower gate first.
        const bool goes_up = std::sin(c_.samples()[x_.raised.centre].heading) > 0;
        gate(y_low + 8, goes_up ? 1 : -1);
        gate(y_high - 8, goes_up ? -1 : 1);
    }

private:
    // The raised pass's sample at map y.
    const Sample& on_pass(double y) const {
        const auto& s = c_.samples();
        const size_t m = s.size();
        size_t best_k = x_.raised.centre;
        double best_d = 1e9;
        for (size_t n = 0; n <= 2 * PASS_REACH; ++n) {
            size_t k = (x_.raised.first + n) % m;
            double dy = std::fabs(c_.wrap_diff(s[k].y - y));
            if (dy < best_d) best_d = dy, best_k = k;
        }
        return s[best_k];
    }

    bool clear_of_others(double y) const {
        const size_t m = c_.samples().size();
        const size_t others_first = (x_.raised.last + 1) % m, others_last = (x_.raised.first + m - 1) % m;
        const double wu = x_.raised.half_width, reach = x_.below.half_width + 24;
        const Sample& sm = on_pass(y);
        for (double x = sm.x - wu - 24; x <= sm.x + wu + 24; x += 4)
            if (c_.nearest_in(x, y, reach, others_first, others_last).dist <= reach) return false;
        return true;
    }

    // The gate spans the raised road where the pass crosses map y: the
    // cells that are raised on the gate's row and on the rows next to it,
    // so that a car crossing it never changes level inside a side of the
    // bridge or within a probe's reach of one.
    void gate(double y, int delta) {
        const int gate_y = int(c_.wrap(y));
        const int row = gate_y / TILE_SIZE - b_.overlay_first_row;
        const int centre = int(on_pass(y).x) / TILE_SIZE;
        int first = 0, last = MAP_COLUMNS - 1;
        for (int r = row - 1; r <= row + 1; ++r) {
            if (!raised_(r, centre)) throw std::runtime_error("a gate of the bridge misses its road");
            int k = centre;
            while (raised_(r, k - 1)) --k;
            first = std::max(first, k);
            k = centre;
            while (raised_(r, k + 1)) ++k;
            last = std::min(last, k);
        }
        b_.gates.push_back({first * TILE_SIZE, (last + 1) * TILE_SIZE - 1, gate_y, delta});
    }

    const Centreline& c_;
    const Crossing& x_;
    const BandCells& raised_;
    CourseBuild& b_;
};

}  // namespace

void build_shadow_overlay(const CourseDesc& d, const Centreline& c, CourseBuild& b) {
    // The shadow of a high footbridge and its stairs, falling across the
    // road at a slant.
    b.overlay_first_row = d.shadow_first_row;
    b.overlay.assign(size_t(OVERLAY_ROWS * MAP_COLUMNS), OVERLAY_NONE);
    const double mid = (d.shadow_first_row + OVERLAY_ROWS / 2.0) * 16;
    for (int r = 0; r < OVERLAY_ROWS; ++r)
        for (int k = 0; k < MAP_COLUMNS; ++k) {
            double x = k * 16.0 + 8, y = (d.shadow_first_row + r) * 16.0 + 8;
            double v = c.wrap_diff(y - mid) + 0.5 * (x - 320);
            bool deck = std::fabs(v) < 88;
            bool stair = std::fabs(v - 200) < 40 && (x < 120 || x > 520);
            if (deck || stair) b.overlay[size_t(r * MAP_COLUMNS + k)] = OVERLAY_SHADOW;
        }
}

void build_bridge_overlay(const Centreline& c, CourseBuild& b) {
    const Crossing crossing = find_crossing(c);
    b.overlay_first_row = int(c.wrap(c.samples()[crossing.raised.centre].y) / 16) - OVERLAY_ROWS / 2;
    b.overlay.assign(size_t(OVERLAY_ROWS * MAP_COLUMNS), OVERLAY_NONE);
    const BandCells raised = cells_of(c, crossing.raised, crossing.raised.half_width, b.overlay_first_row);
    const BandCells under = cells_of(c, crossing.below, crossing.below.half_width + 4, b.overlay_first_row);
    paint_bridge(raised, under, b);
    GatePlacer(c, crossing, raised, b).place();
}
