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

// The map as it is laid: the course, the facts of its cells and corners,
// and which cells the walls and the pieces placed beyond them have taken.
struct MapWork {
    const CourseDesc& d;
    const Centreline& c;
    const int rows;
    CellFacts f;
    std::vector<uint8_t> road_corner, gravel_corner;  // rows x 41 cell corners
    std::vector<uint8_t> wall, used;                  // rows x 40 cells
    int line_row = 0;

    MapWork(const CourseDesc& desc, const Centreline& line) : d(desc), c(line), rows(desc.rows) {
        f.centre_dist.assign(cells(), 1e9);
        f.centre_w.assign(cells(), 0);
        f.inside.assign(cells(), 0);
        road_corner.assign(size_t(rows * 41), 0);
        gravel_corner.assign(size_t(rows * 41), 0);
        wall.assign(cells(), 0);
        used.assign(cells(), 0);
    }
    size_t cells() const { return size_t(rows * 40); }
    // The corner states of a cell: bit 0 top left, then clockwise.
    unsigned corner_mask(const std::vector<uint8_t>& v, int r, int k) const {
        int r1 = (r + 1) % rows;
        return unsigned(v[size_t(r * 41 + k)]) | unsigned(v[size_t(r * 41 + k + 1)]) << 1 |
               unsigned(v[size_t(r1 * 41 + k + 1)]) << 2 | unsigned(v[size_t(r1 * 41 + k)]) << 3;
    }
    bool is_wall(int r, int k) const { return k >= 0 && k < 40 && wall[f.at((r + rows) % rows, k)]; }
    // Neither inside, nor wall, nor taken by a grandstand or a big piece.
    bool free_cell(int r, int k) const {
        if (k < 0 || k >= 40) return false;
        size_t i = f.at((r + rows) % rows, k);
        return !f.inside[i] && !wall[i] && !used[i];
    }
};

// Corner states: road, and gravel on the outside of tight bends.
void classify_corners(MapWork& w) {
    const auto& s = w.c.samples();
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k <= 40; ++k) {
            const double x = k * 16.0, y = r * 16.0;
            Nearest n = w.c.nearest(x, y, REACH);
            if (n.dist > REACH) continue;
            const Sample& sm = s[n.index];
            size_t i = size_t(r * 41 + k);
            w.road_corner[i] = n.dist <= sm.w;
            const bool outside_bend = sm.curvature * side_of(w.c, sm, x, y) < 0;
            w.gravel_corner[i] = !w.road_corner[i] && n.dist <= sm.w + w.d.runoff - 10 &&
                                 std::fabs(sm.curvature) > TIGHT_BEND && outside_bend;
        }
}

void classify_cells(MapWork& w) {
    const auto& s = w.c.samples();
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k < 40; ++k) {
            Nearest n = w.c.nearest(k * 16.0 + 8, r * 16.0 + 8, REACH);
            size_t i = w.f.at(r, k);
            if (n.dist <= REACH) {
                w.f.centre_dist[i] = n.dist;
                w.f.centre_w[i] = s[n.index].w;
            }
            unsigned m = w.corner_mask(w.road_corner, r, k);
            w.f.inside[i] = m != 0 || w.f.centre_dist[i] <= w.f.centre_w[i] + w.d.runoff;
        }
}

// The control line in the middle of its row, the grid behind it.
void place_control_line_and_grid(MapWork& w, CourseBuild& b) {
    w.line_row = int(w.c.wrap(w.d.line_y)) / 16;
    b.line_y = w.line_row * 16 + 8;
    const Sample& at_line = w.c.samples()[w.c.index_at_y(b.line_y)];
    b.line_x_min = int(std::lround(at_line.x - at_line.w));
    b.line_x_max = int(std::lround(at_line.x + at_line.w));
    for (int slot = 0; slot < 8; ++slot) {
        // Two columns either side of the centre at the line, staggered.
        double y = b.line_y + 30 + 26 * slot;
        b.grid_x[slot] = int(std::lround(at_line.x + (slot % 2 ? 30 : -30)));
        b.grid_y[slot] = int(w.c.wrap(y));
    }
}

// A cell all of road: the chequered line, rubber on tight bends, patches.
uint8_t road_tile(const MapWork& w, int r, int k, double h) {
    Nearest n = w.c.nearest(k * 16.0 + 8, r * 16.0 + 8, REACH);
    bool bend = std::fabs(w.c.samples()[n.index].curvature) > TIGHT_BEND;
    if (r == w.line_row) return tile::CHECKER;
    if (bend && h < 0.04) return tile::ROAD_SKID;
    if (h < 0.015) return tile::ROAD_PATCH;
    if (h < 0.06) return tile::ROAD_WORN;
    return tile::ROAD;
}

// Road, kerbed edges, run-off and gravel traps; 0 for every cell outside,
// which the walls and the scenery fill.
void lay_road(const MapWork& w, CourseBuild& b) {
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k < 40; ++k) {
            size_t i = w.f.at(r, k);
            const double h = hash01(w.d.seed, uint32_t(r), uint32_t(k));
            unsigned m = w.corner_mask(w.road_corner, r, k);
            uint8_t t;
            if (m == 15) {
                t = road_tile(w, r, k, h);
            } else if (m != 0) {
                t = tile::edge(m);
            } else if (w.f.inside[i]) {
                unsigned g = w.corner_mask(w.gravel_corner, r, k);
                t = g == 15 ? tile::GRAVEL : g ? tile::gravel_edge(g) : tile::GRASS;
            } else {
                t = 0;
            }
            b.map[i] = t;
        }
}

void mark_grid_slots(const MapWork& w, CourseBuild& b) {
    for (int slot = 0; slot < 8; ++slot) {
        int r = int(w.c.wrap(b.grid_y[slot] - 22)) / 16, k = b.grid_x[slot] / 16;
        if (b.map[w.f.at(r, k)] == tile::ROAD) b.map[w.f.at(r, k)] = tile::GRID_MARK;
    }
}

// Walls: every outside cell that touches the inside, also diagonally.
void find_walls(MapWork& w) {
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (w.f.inside[w.f.at(r, k)]) continue;
            for (int dr = -1; dr <= 1; ++dr)
                for (int dk = -1; dk <= 1; ++dk) {
                    int rr = (r + dr + w.rows) % w.rows, kk = k + dk;
                    if (kk >= 0 && kk < 40 && w.f.inside[w.f.at(rr, kk)]) w.wall[w.f.at(r, k)] = 1;
                }
        }
}

void build_walls(const MapWork& w, CourseBuild& b) {
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (!w.wall[w.f.at(r, k)]) continue;
            const double h = hash01(w.d.seed + 7, uint32_t(r), uint32_t(k));
            // Rails and concrete only along straight upright runs; tyres
            // wherever the wall steps sideways.
            bool upright = !w.is_wall(r, k - 1) && !w.is_wall(r, k + 1);
            for (int dr = -3; dr <= 3; ++dr) upright = upright && w.is_wall(r + dr, k);
            const bool near_line = std::fabs(w.c.wrap_diff(r * 16.0 - b.line_y)) < 640;
            uint8_t t;
            if (upright)
                t = near_line ? tile::CONCRETE : (h < 0.08 ? tile::BILLBOARD : tile::ARMCO);
            else
                t = h < 0.3 ? tile::TYRES_PAINTED : tile::TYRES;
            b.map[w.f.at(r, k)] = t;
        }
}

// Grandstands two cells beyond the wall.
void place_grandstands(MapWork& w, CourseBuild& b) {
    for (const StandRun& run : w.d.stands) {
        const int r0 = int(w.c.wrap(run.y_top)) / 16, r1 = int(w.c.wrap(run.y_bottom)) / 16;
        for (int r = r0; r <= r1; ++r) {
            int k = run.side < 0 ? 0 : 39, step = run.side < 0 ? 1 : -1;
            // Walk in from the map's edge to the wall.
            int wk = -1;
            for (int kk = k; kk >= 0 && kk < 40; kk += step)
                if (w.wall[w.f.at(r, kk)]) {
                    wk = kk;
                    break;
                }
            if (wk < 0) continue;
            for (int off = 1; off <= 2; ++off) {
                int kk = wk - step * off;
                if (kk < 0 || kk >= 40 || w.wall[w.f.at(r, kk)] || w.f.inside[w.f.at(r, kk)]) continue;
                uint8_t t = r == r0                                                  ? tile::STAND_TOP
                            : r == r1                                                ? tile::STAND_BOTTOM
                            : hash01(w.d.seed + 11, uint32_t(r), uint32_t(kk)) < 0.8 ? tile::STAND_CROWD
                                                                                     : tile::STAND_SEATS;
                b.map[w.f.at(r, kk)] = t;
                w.used[w.f.at(r, kk)] = 1;
            }
        }
    }
}

bool near_a_lake(const MapWork& w, int r, int k) {
    for (const Lake& lake : w.d.lakes)
        if (std::hypot(k * 16.0 + 8 - lake.x, w.c.wrap_diff(r * 16.0 + 8 - lake.y)) <= lake.radius + 40) return true;
    return false;
}

// A big tree (or, now and then, a tent) over the 2 x 2 cells from an even
// row and column, where all four are free; false where none goes.
bool place_big_piece(MapWork& w, CourseBuild& b, int r, int k, double h, double trees) {
    if (near_a_lake(w, r, k) || (r & 1) != 0 || (k & 1) != 0 || !w.free_cell(r, k + 1) || !w.free_cell(r + 1, k) ||
        !w.free_cell(r + 1, k + 1) || h >= trees * 0.35)
        return false;
    for (int q = 0; q < 4; ++q) {
        int rr = (r + (q >> 1)) % w.rows, kk = k + (q & 1);
        b.map[w.f.at(rr, kk)] =
            uint8_t((hash01(w.d.seed, uint32_t(r), uint32_t(k)) < 0.93 ? tile::BIG_TREE : tile::TENT) + q);
        w.used[w.f.at(rr, kk)] = 1;
    }
    return true;
}

// Ponds: water in the middle, a pebble shore whose outer edge follows the
// corners of the cells; false for a cell of neither.
bool place_pond(const MapWork& w, CourseBuild& b, int r, int k) {
    bool water = false;
    unsigned shore = 0;
    for (const Lake& lake : w.d.lakes) {
        water = water || std::hypot(k * 16.0 + 8 - lake.x, w.c.wrap_diff(r * 16.0 + 8 - lake.y)) <= lake.radius;
        for (unsigned q = 0; q < 4; ++q) {
            const double cx = k * 16.0 + ((q == 1 || q == 2) ? 16 : 0), cy = r * 16.0 + (q >= 2 ? 16 : 0);
            if (std::hypot(cx - lake.x, w.c.wrap_diff(cy - lake.y)) <= lake.radius + 18) shore |= 1u << q;
        }
    }
    if (!water && !shore) return false;
    b.map[w.f.at(r, k)] = water ? tile::WATER : shore == 15 ? tile::GRAVEL : tile::gravel_edge(shore);
    return true;
}

// Grass in patches, trees thicker away from the track, now and then flowers
// or rocks.
uint8_t ground_tile(const MapWork& w, int r, int k, double h, double trees) {
    const double patch = hash01(w.d.seed + 5, uint32_t(r / 4), uint32_t(k / 4));
    if (h < trees) return tile::TREE;
    if (h < trees * 1.4) return tile::TREE_PAIR;
    if (h < trees * 1.6) return tile::BUSH;
    if (h > 0.985) return tile::FLOWERS;
    if (h > 0.975) return tile::ROCKS;
    return patch < 0.25 ? tile::GRASS_DARK : patch > 0.85 ? tile::GRASS_LIGHT : tile::GRASS;
}

// Scenery in every free cell: big pieces, ponds, then the ground.
void place_scenery(MapWork& w, CourseBuild& b) {
    for (int r = 0; r < w.rows; ++r)
        for (int k = 0; k < 40; ++k) {
            if (!w.free_cell(r, k)) continue;
            size_t i = w.f.at(r, k);
            const double h = hash01(w.d.seed + 3, uint32_t(r), uint32_t(k));
            const double away = std::fmin(1.0, (w.f.centre_dist[i] - w.f.centre_w[i] - w.d.runoff) / 160.0);
            const double trees = w.d.tree_density * (0.3 + away);
            if (place_big_piece(w, b, r, k, h, trees) || place_pond(w, b, r, k)) continue;
            b.map[i] = ground_tile(w, r, k, h, trees);
        }
}

}  // namespace

CourseBuild build_base_map(const CourseDesc& d, const Centreline& c) {
    CourseBuild b;
    b.map.assign(size_t(d.rows * 40), tile::GRASS);
    MapWork w(d, c);
    classify_corners(w);
    classify_cells(w);
    place_control_line_and_grid(w, b);
    lay_road(w, b);
    mark_grid_slots(w, b);
    find_walls(w);
    build_walls(w, b);
    place_grandstands(w, b);
    place_scenery(w, b);
    return b;
}
