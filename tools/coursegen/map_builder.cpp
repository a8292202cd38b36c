// The base map: road with kerbed edges from the corner states of each cell
// (marching squares), run-off and gravel traps, a wall round the inside,
// scenery beyond; the control line, grid and its slot marks.
#include <cmath>

#include "canvas.h"
#include "course_build.h"
#include "tile_codes.h"

namespace {

constexpr double REACH = 320;             // farthest distance the classification needs
constexpr double TIGHT_BEND = 1.0 / 700;  // curvature from which bends get gravel and rubber

struct Corner {
    double dist, w;
    size_t sample;
};

// Per cell: distance to the centreline and the half-width there, and
// whether it lies inside the walls (road or run-off).
struct CellFacts {
    std::vector<double> centre_dist, centre_w;
    std::vector<uint8_t> inside;
    size_t at(int row, int col) const { return size_t(row * 40 + col); }
};

// The side of the centreline the point lies on: > 0 left of the direction of travel.
double side_of(const Centreline& c, const Sample& s, double x, double y) {
    double dx = x - s.x, dy = c.wrap_diff(y - s.y);
    return dx * -std::sin(s.heading) + dy * -std::cos(s.heading);
}

}  // namespace

CourseBuild build_base_map(const CourseDesc& d, const Centreline& c) {
    CourseBuild b;
    CellFacts f;
    const int rows = d.rows;
    b.map.assign(size_t(rows * 40), tile::GRASS);
    f.centre_dist.assign(size_t(rows * 40), 1e9);
    f.centre_w.assign(size_t(rows * 40), 0);
    f.inside.assign(size_t(rows * 40), 0);
    const auto& s = c.samples();

    // Corner states: road, and gravel on the outside of tight bends.
    std::vector<uint8_t> road_corner(size_t(rows * 41)), gravel_corner(size_t(rows * 41));
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k <= 40; ++k) {
            const double x = k * 16.0, y = r * 16.0;
            Nearest n = c.nearest(x, y, REACH);
            if (n.dist > REACH) continue;
            const Sample& sm = s[n.index];
            size_t i = size_t(r * 41 + k);
            road_corner[i] = n.dist <= sm.w;
            const bool outside_bend = sm.curvature * side_of(c, sm, x, y) < 0;
            gravel_corner[i] = !road_corner[i] && n.dist <= sm.w + d.runoff - 10 &&
                               std::fabs(sm.curvature) > TIGHT_BEND && outside_bend;
        }
    auto corner_mask = [&](const std::vector<uint8_t>& v, int r, int k) {
        int r1 = (r + 1) % rows;
        return unsigned(v[size_t(r * 41 + k)]) | unsigned(v[size_t(r * 41 + k + 1)]) << 1 |
               unsigned(v[size_t(r1 * 41 + k + 1)]) << 2 | unsigned(v[size_t(r1 * 41 + k)]) << 3;
    };
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 40; ++k) {
            Nearest n = c.nearest(k * 16.0 + 8, r * 16.0 + 8, REACH);
            size_t i = f.at(r, k);
            if (n.dist <= REACH) {
                f.centre_dist[i] = n.dist;
                f.centre_w[i] = s[n.index].w;
            }
            unsigned m = corner_mask(road_corner, r, k);
            f.inside[i] = m != 0 || f.centre_dist[i] <= f.centre_w[i] + d.runoff;
        }

    // The control line in the middle of its row, the grid behind it.
    const int line_row = int(c.wrap(d.line_y)) / 16;
    b.line_y = line_row * 16 + 8;
    {
        const Sample& at_line = s[c.index_at_y(b.line_y)];
        b.line_x_min = int(std::lround(at_line.x - at_line.w));
        b.line_x_max = int(std::lround(at_line.x + at_line.w));
        for (int slot = 0; slot < 8; ++slot) {
            // Two columns either side of the centre at the line, staggered.
            double y = b.line_y + 30 + 26 * slot;
            b.grid_x[slot] = int(std::lround(at_line.x + (slot % 2 ? 30 : -30)));
            b.grid_y[slot] = int(c.wrap(y));
        }
    }

    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 40; ++k) {
            size_t i = f.at(r, k);
            const double h = hash01(d.seed, uint32_t(r), uint32_t(k));
            unsigned m = corner_mask(road_corner, r, k);
            uint8_t t;
            if (m == 15) {
                Nearest n = c.nearest(k * 16.0 + 8, r * 16.0 + 8, REACH);
                bool bend = std::fabs(s[n.index].curvature) > TIGHT_BEND;
                t = tile::ROAD;
                if (r == line_row)
                    t = tile::CHECKER;
                else if (bend && h < 0.04)
                    t = tile::ROAD_SKID;
                else if (h < 0.015)
                    t = tile::ROAD_PATCH;
                else if (h < 0.06)
                    t = tile::ROAD_WORN;
            } else if (m != 0) {
                t = tile::edge(m);
            } else if (f.inside[i]) {
                unsigned g = corner_mask(gravel_corner, r, k);
                t = g == 15 ? tile::GRAVEL : g ? tile::gravel_edge(g) : tile::GRASS;
            } else {
                t = 0;  // wall or scenery, below
            }
            b.map[i] = t;
        }
    for (int slot = 0; slot < 8; ++slot) {
        int r = int(c.wrap(b.grid_y[slot] - 22)) / 16, k = b.grid_x[slot] / 16;
        if (b.map[f.at(r, k)] == tile::ROAD) b.map[f.at(r, k)] = tile::GRID_MARK;
    }

    // Walls: every outside cell that touches the inside, also diagonally.
    std::vector<uint8_t> wall(size_t(rows * 40), 0);
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (f.inside[f.at(r, k)]) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dk = -1; dk <= 1; ++dk) {
                    int rr = (r + dr + rows) % rows, kk = k + dk;
                    if (kk >= 0 && kk < 40 && f.inside[f.at(rr, kk)]) wall[f.at(r, k)] = 1;
                }
        }
    auto is_wall = [&](int r, int k) { return k >= 0 && k < 40 && wall[f.at((r + rows) % rows, k)]; };
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (!wall[f.at(r, k)]) continue;
            const double h = hash01(d.seed + 7, uint32_t(r), uint32_t(k));
            // Rails and concrete only along straight upright runs; tyres
            // wherever the wall steps sideways.
            bool upright = !is_wall(r, k - 1) && !is_wall(r, k + 1);
            for (int dr = -3; dr <= 3; ++dr) upright = upright && is_wall(r + dr, k);
            const bool near_line = std::fabs(c.wrap_diff(r * 16.0 - b.line_y)) < 640;
            uint8_t t;
            if (upright)
                t = near_line ? tile::CONCRETE : (h < 0.08 ? tile::BILLBOARD : tile::ARMCO);
            else
                t = h < 0.3 ? tile::TYRES_PAINTED : tile::TYRES;
            b.map[f.at(r, k)] = t;
        }

    // Grandstands two cells beyond the wall.
    std::vector<uint8_t> used(size_t(rows * 40), 0);
    for (const StandRun& run : d.stands) {
        const int r0 = int(c.wrap(run.y_top)) / 16, r1 = int(c.wrap(run.y_bottom)) / 16;
        for (int r = r0; r <= r1; ++r) {
            int k = run.side < 0 ? 0 : 39, step = run.side < 0 ? 1 : -1;
            // Walk in from the map's edge to the wall.
            int wk = -1;
            for (int kk = k; kk >= 0 && kk < 40; kk += step)
                if (wall[f.at(r, kk)]) {
                    wk = kk;
                    break;
                }
            if (wk < 0) continue;
            for (int off = 1; off <= 2; ++off) {
                int kk = wk - step * off;
                if (kk < 0 || kk >= 40 || wall[f.at(r, kk)] || f.inside[f.at(r, kk)]) continue;
                uint8_t t = r == r0                                                ? tile::STAND_TOP
                            : r == r1                                              ? tile::STAND_BOTTOM
                            : hash01(d.seed + 11, uint32_t(r), uint32_t(kk)) < 0.8 ? tile::STAND_CROWD
                                                                                   : tile::STAND_SEATS;
                b.map[f.at(r, kk)] = t;
                used[f.at(r, kk)] = 1;
            }
        }
    }

    // Scenery: grass in patches, trees thicker away from the track.
    auto free_cell = [&](int r, int k) {
        if (k < 0 || k >= 40) return false;
        size_t i = f.at((r + rows) % rows, k);
        return !f.inside[i] && !wall[i] && !used[i];
    };
    for (int r = 0; r < rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (!free_cell(r, k)) continue;
            size_t i = f.at(r, k);
            const double h = hash01(d.seed + 3, uint32_t(r), uint32_t(k));
            const double patch = hash01(d.seed + 5, uint32_t(r / 4), uint32_t(k / 4));
            const double away = std::fmin(1.0, (f.centre_dist[i] - f.centre_w[i] - d.runoff) / 160.0);
            uint8_t t = patch < 0.25 ? tile::GRASS_DARK : patch > 0.85 ? tile::GRASS_LIGHT : tile::GRASS;
            const double trees = d.tree_density * (0.3 + away);
            bool near_lake = false;
            for (const Lake& lake : d.lakes)
                near_lake = near_lake ||
                            std::hypot(k * 16.0 + 8 - lake.x, c.wrap_diff(r * 16.0 + 8 - lake.y)) <= lake.radius + 40;
            if (!near_lake && (r & 1) == 0 && (k & 1) == 0 && free_cell(r, k + 1) && free_cell(r + 1, k) &&
                free_cell(r + 1, k + 1) && h < trees * 0.35) {
                for (int q = 0; q < 4; ++q) {
                    int rr = (r + (q >> 1)) % rows, kk = k + (q & 1);
                    b.map[f.at(rr, kk)] =
                        uint8_t((hash01(d.seed, uint32_t(r), uint32_t(k)) < 0.93 ? tile::BIG_TREE : tile::TENT) + q);
                    used[f.at(rr, kk)] = 1;
                }
                continue;
            }
            // Ponds: water in the middle, a pebble shore whose outer edge
            // follows the corners of the cells.
            bool water = false;
            unsigned shore = 0;
            for (const Lake& lake : d.lakes) {
                water = water || std::hypot(k * 16.0 + 8 - lake.x, c.wrap_diff(r * 16.0 + 8 - lake.y)) <= lake.radius;
                for (unsigned q = 0; q < 4; ++q) {
                    const double cx = k * 16.0 + ((q == 1 || q == 2) ? 16 : 0), cy = r * 16.0 + (q >= 2 ? 16 : 0);
                    if (std::hypot(cx - lake.x, c.wrap_diff(cy - lake.y)) <= lake.radius + 18) shore |= 1u << q;
                }
            }
            if (water || shore) {
                b.map[i] = water ? tile::WATER : shore == 15 ? tile::GRAVEL : tile::gravel_edge(shore);
                continue;
            }
            if (h < trees)
                t = tile::TREE;
            else if (h < trees * 1.4)
                t = tile::TREE_PAIR;
            else if (h < trees * 1.6)
                t = tile::BUSH;
            else if (h > 0.985)
                t = tile::FLOWERS;
            else if (h > 0.975)
                t = tile::ROCKS;
            b.map[i] = t;
        }
    return b;
}
