// Course tiles: asphalt, kerbed road edges, grass, gravel, scenery, walls
// and bridge sides, drawn at four times their size and dithered down.
#include <algorithm>
#include <cmath>
#include <functional>

#include "art.h"
#include "canvas.h"
#include "tile_codes.h"

namespace {

constexpr int S = 4;       // drawing scale
// 64 canvas pixels for a tile of 16. Coordinates below are canvas pixels unless they are divided
// by S.
constexpr int N = 16 * S;  // canvas side

using Shade = std::function<Colour(int x, int y)>;  // x, y in canvas pixels

// Holds the palette by reference, so the palette must outlive the painter.
struct Painter {
    const Palette16& pal;
    Colour c(uint8_t i) const { return palette_colour(pal, i); }

    // Texture between two colours, one random value per tile pixel.
    Colour grain(int x, int y, uint8_t a, uint8_t b, double base, double amount, uint32_t seed) const {
        // Dividing by S gives the 4 x 4 canvas pixels of one tile pixel the same random value, so
        // the grain is not averaged away when the canvas is reduced. The value depends only on
        // place and seed, so each run draws the same texture.
        double n = hash01(uint32_t(x / S), uint32_t(y / S), seed);
        // The weight swings by half of amount around base and is clamped to 0..1. For asphalt,
        // 0.22 and 0.55 give at most 0.495, and values of n below 0.1 give pure a.
        return mix(c(a), c(b), std::fmin(1.0, std::fmax(0.0, base + (n - 0.5) * amount)));
    }
    Colour asphalt(int x, int y) const { return grain(x, y, pal::ASPHALT, pal::ASPHALT_LIGHT, 0.22, 0.55, 11); }
    Colour grass(int x, int y) const { return grain(x, y, pal::GRASS, pal::GRASS_LIGHT, 0.18, 0.5, 23); }
    Colour gravel(int x, int y) const {
        // One random value decides all three cases: below 0.12 a brown stone, above 0.9 a white
        // one, otherwise the plain mixture.
        double n = hash01(uint32_t(x / S), uint32_t(y / S), 37);
        if (n < 0.12) return c(pal::BROWN);
        if (n > 0.9) return c(pal::WHITE);
        return mix(c(pal::SAND), c(pal::GREY), 0.2);
    }
    // A member shade as a Shade, for the tiles drawn in it alone.
    Shade shade(Colour (Painter::*f)(int, int) const) const {
        // The returned function keeps this painter's address, so it must not be used after the
        // painter is gone.
        return [this, f](int x, int y) { return (this->*f)(x, y); };
    }
    Canvas paint(const Shade& s) const {
        Canvas cv(N, N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) cv.set(x, y, s(x, y));
        return cv;
    }
};

// The inside of a marching-squares cell as a polygon in 0..1 cell units:
// the perimeter walked clockwise through the set corners and the midpoints
// of every side whose two corners differ. Saddles come out joined.
std::vector<Point2> corner_polygon(unsigned corners, std::vector<std::pair<Point2, Point2>>& boundary) {
    // Bit i of corners stands for corner[i]: bit 0 top left, then top right, bottom right and
    // bottom left. Consecutive entries share a side, which the walk below relies on.
    const Point2 corner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<Point2> poly;
    std::vector<size_t> mids;
    for (int i = 0; i < 4; ++i) {
        bool a = corners >> i & 1, b = corners >> ((i + 1) & 3) & 1;
        if (a) poly.push_back(corner[i]);
        // Example: corners = 1 gives (0,0), (0.5,0), (0,0.5), with entries 1 and 2 noted as
        // midpoints. For the saddle 5 the walk yields six points, two of them corners, and two
        // separate boundary edges.
        if (a != b) {
            const Point2& p = corner[i];
            const Point2& q = corner[(i + 1) & 3];
            mids.push_back(poly.size());
            poly.push_back({(p.x + q.x) / 2, (p.y + q.y) / 2});
        }
    }
    // Boundary edges join consecutive midpoints (no corner between them).
    boundary.clear();
    for (size_t k = 0; k < poly.size(); ++k) {
        // The wrap to entry 0 matters: for corners = 14 the midpoints are the first and last
        // entries, and only the closing edge joins them.
        size_t n = (k + 1) % poly.size();
        bool km = std::find(mids.begin(), mids.end(), k) != mids.end();
        bool nm = std::find(mids.begin(), mids.end(), n) != mids.end();
        if (km && nm) boundary.push_back({poly[k], poly[n]});
    }
    return poly;
}

// Even-odd test: counts the polygon edges crossed to the right of the point, and an odd count
// means inside. For an empty polygon the start value of j wraps round, but the loop never runs and
// the result is false.
bool inside(const std::vector<Point2>& poly, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point2& a = poly[i];
        const Point2& b = poly[j];
        // The first condition holds only if the edge's ends differ in y, so the division behind it
        // never has a zero divisor.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Projects the point onto the line and clamps t to 0..1, so beyond an end the distance to that end
// counts. The two ends must differ, or the division is by zero; the midpoint pairs from
// corner_polygon lie at least 0.7 apart.
double segment_distance(const Point2& a, const Point2& b, double x, double y) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy);
    t = std::fmax(0.0, std::fmin(1.0, t));
    double ex = a.x + t * dx - x, ey = a.y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// Edge tile: `in` inside the corner polygon, `out` outside, `rim` for the
// band along the boundary on the inside (width in tile pixels).
Canvas edge_tile(const Painter& p, unsigned corners, const Shade& in, const Shade& out,
                 const std::function<Colour(int, int, const Point2&, const Point2&)>& rim, double rim_width) {
    std::vector<std::pair<Point2, Point2>> boundary;
    auto poly = corner_polygon(corners, boundary);
    return p.paint([&](int x, int y) {
        // Samples pixel centres in cell units. No centre falls on 0.5, so a straight boundary
        // through the middle of the tile never runs exactly through a sample.
        double u = (x + 0.5) / N, v = (y + 0.5) / N;
        if (!inside(poly, u, v)) {
            double d = 1e9;
            for (auto& [a, b] : boundary) d = std::fmin(d, segment_distance(a, b, u, v));
            Colour o = out(x, y);
            // Times 16 turns cell units into tile pixels: a strip 0.8 pixels wide just outside the
            // boundary is darkened with ink as an outline.
            return d * 16 < 0.8 ? mix(o, p.c(pal::INK), 0.45) : o;
        }
        double d = 1e9;
        // Stays null when there is no boundary, as for corner sets 0 and 15; the check before rim
        // is called depends on that.
        const std::pair<Point2, Point2>* near = nullptr;
        for (auto& seg : boundary) {
            double sd = segment_distance(seg.first, seg.second, u, v);
            if (sd < d) d = sd, near = &seg;
        }
        // The rim gets the ends of the nearest boundary edge, because a saddle tile has two edges
        // and the kerb takes its direction from them. A width of 0 turns the rim off, since a
        // distance is never below 0.
        if (near && d * 16 < rim_width) return rim(x, y, near->first, near->second);
        return in(x, y);
    });
}

Colour kerb(const Painter& p, int x, int y, const Point2& a, const Point2& b) {
    // Red and white blocks of four pixels, counted along the boundary's
    // main direction so that neighbouring tiles continue the stripes.
    bool along_y = std::fabs(b.y - a.y) >= std::fabs(b.x - a.x);
    // A block is 16 canvas pixels, so a tile holds four: red, white, red, white. The even count
    // lets the next tile start with red again. A diagonal boundary has equal extents and is
    // counted along y.
    int k = (along_y ? y : x) / (4 * S);
    return p.c(k & 1 ? pal::WHITE : pal::RED);
}

// Painted back to front: shadow, crown, seven lighter tufts, highlight. The positions come from
// seed alone, so a seed gives the same tree each time, and trees that should look different need
// different seeds.
void draw_tree(Canvas& cv, const Painter& p, double cx, double cy, double r, uint32_t seed) {
    cv.disc(cx + r * 0.35, cy + r * 0.4, r, mix(p.c(pal::INK), p.c(pal::GRASS_DARK), 0.4));  // shadow
    cv.disc(cx, cy, r, p.c(pal::GRASS_DARK));
    for (int i = 0; i < 7; ++i) {
        // A random angle over a full turn and a distance of up to 0.45 r; the extra argument 5
        // gives the distance a different random series from the angle.
        double a = hash01(seed, uint32_t(i)) * 6.283, d = r * 0.45 * hash01(seed, uint32_t(i), 5);
        cv.disc(cx + std::cos(a) * d - r * 0.15, cy + std::sin(a) * d - r * 0.15, r * 0.35,
                mix(p.c(pal::GRASS_DARK), p.c(pal::GRASS), 0.6));
    }
    cv.disc(cx - r * 0.35, cy - r * 0.35, r * 0.22, p.c(pal::GRASS_LIGHT));
}

// The discs are nested, so paint shows only in the ring between 0.55 r and r. For r = 14 that ring
// runs from 7.7 to 14 canvas pixels.
void draw_tyre(Canvas& cv, const Painter& p, double cx, double cy, double r, uint8_t paint) {
    cv.disc(cx + 2, cy + 2, r, p.c(pal::INK));
    cv.disc(cx, cy, r, p.c(paint == pal::INK ? pal::INK : paint));
    cv.disc(cx, cy, r * 0.55, p.c(pal::ASPHALT));
    cv.disc(cx, cy, r * 0.3, p.c(pal::INK));
}

using Tiles = std::vector<Canvas>;  // one canvas per tile code

// Every code first gets the plain picture of its wall class: road, grass,
// a chequered wall, or nothing.
Tiles wall_class_tiles(const Painter& p) {
    Tiles tiles;
    tiles.reserve(256);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Pushing in code order makes the index of a canvas its tile code, which the later drawing
    // functions use.
    for (int t = 0; t < 256; ++t) {
        switch (tile::wall_class(uint8_t(t))) {
        case 0: tiles.push_back(p.paint(p.shade(&Painter::asphalt))); break;
        case 1: tiles.push_back(p.paint(p.shade(&Painter::grass))); break;
        case 2:
            // Squares of 8 canvas pixels, two tile pixels each.
            tiles.push_back(p.paint([&](int x, int y) { return p.c((x / 8 + y / 8) & 1 ? pal::INK : pal::GREY); }));
            break;
        default: tiles.push_back(p.paint([&](int, int) { return p.c(pal::CLEAR); })); break;
        }
    }
    return tiles;
}

void draw_road_marks(Tiles& tiles, const Painter& p) {
    // Squares of four tile pixels, four to a side; the even count lets the chequer continue across
    // adjoining tiles.
    tiles[tile::CHECKER] =
        p.paint([&](int x, int y) { return p.c(((x / (4 * S)) + (y / (4 * S))) & 1 ? pal::INK : pal::WHITE); });
    tiles[tile::GRID_MARK] = p.paint([&](int x, int y) {
        // Bar and leg form an angle: twelve pixels across and two deep, with a leg two wide going
        // down to row 8 at the left end.
        bool bar = y < 2 * S && x >= 2 * S && x < 14 * S;
        bool leg = (x < 4 * S && x >= 2 * S) && y < 8 * S;
        return bar || leg ? p.c(pal::WHITE) : p.asphalt(x, y);
    });
    tiles[tile::ROAD_PATCH] =
        p.paint([&](int x, int y) { return p.grain(x, y, pal::INK, pal::ASPHALT, 0.75, 0.5, 41); });
    tiles[tile::ROAD_SKID] = p.paint([&](int x, int y) {
        // Two tracks, in columns 2-3 and 10-11. The random value depends on the row alone, so both
        // tracks break off in the same rows.
        bool mark = ((x / S) % 8 == 2 || (x / S) % 8 == 3) && hash01(uint32_t(y / S), 3) > 0.25;
        return mark ? mix(p.c(pal::ASPHALT), p.c(pal::INK), 0.7) : p.asphalt(x, y);
    });
    tiles[tile::ROAD_WORN] =
        p.paint([&](int x, int y) { return p.grain(x, y, pal::ASPHALT, pal::ASPHALT_LIGHT, 0.5, 0.6, 43); });
    tiles[tile::ROAD_ARROW] = p.paint([&](int x, int y) {
        // u is measured from the middle of the tile. The head starts at row 2 with a half width of
        // 0.5 and widens by 0.8 a row, so the arrow points to the top.
        double u = x / double(S) - 8, v = y / double(S);
        bool head = v >= 2 && v < 8 && std::fabs(u) < (v - 2) * 0.8 + 0.5;
        bool shaft = v >= 8 && v < 15 && std::fabs(u) < 1.5;
        return head || shaft ? p.c(pal::WHITE) : p.asphalt(x, y);
    });
    tiles[tile::ROAD_DASH] = p.paint([&](int x, int y) {
        return (x >= 7 * S && x < 9 * S && y >= 2 * S && y < 14 * S) ? p.c(pal::WHITE) : p.asphalt(x, y);
    });
}

// Kerbed road edges and gravel trap edges, one per corner set.
void draw_edges(Tiles& tiles, const Painter& p) {
    const Shade asphalt = p.shade(&Painter::asphalt), grass = p.shade(&Painter::grass),
                gravel = p.shade(&Painter::gravel);
    // Corner sets 0 and 15 are left out: with no corner or every corner set there is no boundary
    // to draw.
    for (unsigned m = 1; m <= 14; ++m) {
        tiles[tile::edge(m)] = edge_tile(
            p, m, asphalt, grass, [&](int x, int y, const Point2& a, const Point2& b) { return kerb(p, x, y, a, b); },
            4.5);
        // The rim width of 0 means the rim function is never called here; it is passed only
        // because edge_tile takes one. Gravel therefore meets grass with just the dark outline.
        tiles[tile::gravel_edge(m)] = edge_tile(
            p, m, gravel, grass, [&](int x, int y, const Point2&, const Point2&) { return p.gravel(x, y); }, 0);
    }
}

void draw_ground(Tiles& tiles, const Painter& p) {
    tiles[tile::GRASS_LIGHT] =
        p.paint([&](int x, int y) { return p.grain(x, y, pal::GRASS, pal::GRASS_LIGHT, 0.55, 0.5, 29); });
    tiles[tile::GRASS_DARK] =
        p.paint([&](int x, int y) { return p.grain(x, y, pal::GRASS_DARK, pal::GRASS, 0.55, 0.6, 31); });
    tiles[tile::GRAVEL] = p.paint(p.shade(&Painter::gravel));
    tiles[tile::SAND] = p.paint([&](int x, int y) { return p.grain(x, y, pal::SAND, pal::WHITE, 0.1, 0.3, 47); });
    tiles[tile::GRASS_MOWN] = p.paint([&](int x, int y) {
        // The left half of the tile is ordinary grass and the right half a lighter one, so a row
        // of these tiles shows stripes eight pixels wide.
        return (x / (8 * S)) & 1 ? p.grain(x, y, pal::GRASS, pal::GRASS_LIGHT, 0.5, 0.4, 53) : p.grass(x, y);
    });
    tiles[tile::WATER] = p.paint([&](int x, int y) {
        double w = std::sin((x + 2.0 * y) * 0.12) + std::sin((x - y) * 0.07);
        return mix(p.c(pal::BLUE), p.c(pal::SKY), 0.3 + 0.2 * w);
    });
    tiles[tile::EARTH] = p.paint([&](int x, int y) { return p.grain(x, y, pal::BROWN, pal::SAND, 0.25, 0.5, 59); });
}

// Trees, bushes, flowers and rocks drawn over the grass of their tiles.
void draw_plants_and_rocks(Tiles& tiles, const Painter& p) {
    // Draws onto the pictures that wall_class_tiles has left, so it must come after that step.
    // Centres and radii are canvas pixels: the shadow of this tree reaches about 63.6 of the 64.
    draw_tree(tiles[tile::TREE], p, 30, 30, 24, 1);
    draw_tree(tiles[tile::TREE_PAIR], p, 20, 22, 17, 2);
    draw_tree(tiles[tile::TREE_PAIR], p, 44, 42, 16, 3);
    draw_tree(tiles[tile::BUSH], p, 24, 38, 11, 4);
    draw_tree(tiles[tile::BUSH], p, 42, 26, 9, 5);
    Canvas& flowers = tiles[tile::FLOWERS];
    for (int i = 0; i < 18; ++i) {
        // The second argument of hash01 picks a separate series for x and for y; with the same
        // number the flowers would all lie on a diagonal. Centres from 4 to 60 keep discs of
        // radius 3.5 inside the canvas.
        double x = 4 + 56 * hash01(uint32_t(i), 61), y = 4 + 56 * hash01(uint32_t(i), 67);
        const uint8_t cols[] = {pal::YELLOW, pal::WHITE, pal::RED, pal::ORANGE};
        flowers.disc(x, y, 3.5, p.c(cols[i % 4]));
    }
    Canvas& rocks = tiles[tile::ROCKS];
    for (int i = 0; i < 5; ++i) {
        double x = 10 + 44 * hash01(uint32_t(i), 71), y = 10 + 44 * hash01(uint32_t(i), 73),
               r = 5 + 6 * hash01(uint32_t(i), 79);
        rocks.disc(x + 2, y + 3, r, p.c(pal::GRASS_DARK));
        rocks.disc(x, y, r, p.c(pal::GREY));
        rocks.disc(x - r * 0.3, y - r * 0.3, r * 0.4, p.c(pal::WHITE));
    }
}

// A picture over 2 x 2 tiles, grass to start with.
Canvas grass_square(const Painter& p) {
    Canvas big(2 * N, 2 * N);
    // The coordinates are taken modulo N, so each quarter carries the same grass as a single grass
    // tile and joins its neighbours without a seam.
    for (int y = 0; y < 2 * N; ++y)
        for (int x = 0; x < 2 * N; ++x) big.set(x, y, p.grass(x % N, y % N));
    return big;
}

// A marquee tent in red and white stripes, its roof darker away from the
// ridge, with its yellow ridge line.
Canvas draw_tent(const Painter& p) {
    Canvas tent = grass_square(p);
    // The tent covers 8..118, so of this ink square only a strip four pixels wide shows, at the
    // right and at the bottom, as the shadow.
    tent.rect(14, 14, 122, 122, p.c(pal::INK));
    for (int y = 8; y < 118; ++y)
        for (int x = 8; x < 118; ++x) {
            // Ten stripes of 11 pixels across the 110 of the roof, from red at the left to white
            // at the right.
            int k = (x - 8) / 11;
            Colour col = p.c(k & 1 ? pal::WHITE : pal::RED);
            double ridge = std::fabs(y - 63.0) / 55.0;  // roof slopes away from the ridge
            // No ink is mixed in on the ridge at y = 63, and a quarter at the upper edge, where y
            // = 8 gives 55 / 55.
            tent.set(x, y, mix(col, p.c(pal::INK), 0.25 * ridge));
        }
    tent.rect(8, 61, 118, 65, p.c(pal::YELLOW));
    return tent;
}

// A big tree and a marquee tent, each over 2 x 2 tiles: top left, top
// right, bottom left, bottom right.
void draw_two_by_two_pieces(Tiles& tiles, const Painter& p) {
    Canvas big = grass_square(p);
    draw_tree(big, p, 60, 60, 50, 9);
    const Canvas tent = draw_tent(p);
    for (int q = 0; q < 4; ++q) {
        Canvas tree_part(N, N);
        Canvas tent_part(N, N);
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                // Bit 0 of q selects the column and bit 1 the row: q = 2 copies from (0, 64), the
                // bottom left quarter. The four codes of a piece follow each other in this order.
                tree_part.set(x, y, big.at(x + (q & 1) * N, y + (q >> 1) * N));
                tent_part.set(x, y, tent.at(x + (q & 1) * N, y + (q >> 1) * N));
            }
        tiles[uint8_t(tile::BIG_TREE + q)] = tree_part;
        tiles[uint8_t(tile::TENT + q)] = tent_part;
    }
}

void draw_walls(Tiles& tiles, const Painter& p) {
    for (uint8_t t : {tile::TYRES, tile::TYRES_PAINTED}) {
        Canvas& c = tiles[t];
        // Replaces the wall class picture with grass, so that grass shows between the tyres.
        c = p.paint(p.shade(&Painter::grass));
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                // Painted tyres are white and blue: a red one would vanish
                // under the race's red text.
                uint8_t paint = t == tile::TYRES ? pal::INK : ((i + j) & 1 ? pal::WHITE : pal::BLUE);
                draw_tyre(c, p, 16 + 32 * i, 16 + 32 * j, 14, paint);
            }
    }
    tiles[tile::CONCRETE] = p.paint([&](int x, int y) {
        // Tested first, so the dark joints in tile rows 0 and 8 run across both the lit and the
        // shaded part of the wall.
        if (y % (8 * S) < S) return p.c(pal::INK);
        bool shade = x > 12 * S;
        return p.grain(x, y, pal::GREY, shade ? pal::ASPHALT_LIGHT : pal::WHITE, shade ? 0.5 : 0.15, 0.3, 83);
    });
    tiles[tile::ARMCO] = p.paint([&](int x, int y) {
        // The order of the tests stacks the parts: the rail in columns 5-10 first, then its dark
        // edges, then the posts, which therefore show only to either side of the rail, and grass
        // last.
        if (x >= 5 * S && x < 11 * S) return p.c((x / S) == 7 ? pal::WHITE : pal::GREY);
        if ((x >= 11 * S && x < 12 * S) || (x >= 4 * S && x < 5 * S)) return p.c(pal::INK);
        if (y % (8 * S) < 2 * S && x >= 2 * S && x < 14 * S) return p.c(pal::ASPHALT);
        return p.grass(x, y);
    });
    tiles[tile::FENCE] = p.paint([&](int x, int y) {
        // The remainder of a negative number is negative in C++ and would count as wire. Adding
        // 1024, a multiple of the 16-pixel spacing, avoids that without shifting the pattern: for
        // x = 0, y = 5 the result is 11 instead of -5.
        bool wire = ((x + y) % (4 * S) < S / 2 + 1) || ((x - y + 1024) % (4 * S) < S / 2 + 1);
        bool post = y % (8 * S) < 2 * S && x >= 6 * S && x < 10 * S;
        if (post) return p.c(pal::INK);
        return wire ? p.c(pal::GREY) : p.grass(x, y);
    });
    tiles[tile::BILLBOARD] = p.paint([&](int x, int y) {
        // The tests go from the outside inwards: grass, a dark frame one pixel wide on each side,
        // then bands of three blue, two white and three yellow rows, twice per tile.
        if (x < 3 * S || x >= 13 * S) return p.grass(x, y);
        if (x < 4 * S || x >= 12 * S) return p.c(pal::INK);
        int band = (y / S) % 8;
        return p.c(band < 3 ? pal::BLUE : band < 5 ? pal::WHITE : pal::YELLOW);
    });
}

// Bridge sides: a concrete parapet along the bridge's edge with its shadow
// on the road below; the road of the bridge is on the inner side.
void draw_bridge_sides(Tiles& tiles, const Painter& p) {
    for (int side = 0; side < 2; ++side)
        for (int part = 0; part < 3; ++part) {
            // The top, middle and bottom codes of each side must follow one another, since part is
            // simply added to the first.
            uint8_t t = uint8_t((side ? tile::BRIDGE_RIGHT_TOP : tile::BRIDGE_LEFT_TOP) + part);
            tiles[t] = p.paint([&, side, part](int x, int y) {
                // Mirroring x lets both sides share the layout below: on the right side x = 63
                // gives u = 0. The textures still take the real x and y.
                int u = side ? N - 1 - x : x;  // distance from the outer side
                int v = y / S;
                bool cap_top = part == 0 && v < 3, cap_bottom = part == 2 && v >= 13;
                // In the three end rows only the parapet and the bridge road turn into a grey cap;
                // outside it plain asphalt is returned, so the shadow stops there as well.
                if (cap_top || cap_bottom) return u >= 9 * S ? p.c(pal::GREY) : p.asphalt(x, y);
                if (u >= 9 * S && u < 10 * S) return p.c(pal::INK);
                if (u >= 10 * S && u < 14 * S) return p.c(((v / 4) & 1) ? pal::WHITE : pal::GREY);
                if (u >= 14 * S) return p.grain(x, y, pal::ASPHALT, pal::ASPHALT_LIGHT, 0.5, 0.3, 89);
                // The earlier tests have taken everything from column 9 inwards, so this covers
                // columns 5-8. Ink on every other tile pixel lets the road show through the
                // shadow.
                if (u >= 5 * S && ((x / S + y / S) & 1)) return p.c(pal::INK);  // shadow
                return p.asphalt(x, y);
            });
        }
}

// Grandstand pieces: seat rows across, spectators as coloured dots.
void draw_grandstand(Tiles& tiles, const Painter& p) {
    for (int part = 0; part < 4; ++part) {
        uint8_t t = uint8_t(tile::STAND_TOP + part);
        tiles[t] = p.paint([&, part](int x, int y) {
            int u = x / S, v = y / S;
            // The end pieces get a border of three dark and two grey rows. These tests precede the
            // seat pattern, so the seats begin only behind the border.
            if ((part == 0 && v < 3) || (part == 3 && v >= 13)) return p.c(pal::INK);
            if ((part == 0 && v < 5) || (part == 3 && v >= 11)) return p.c(pal::GREY);
            if (u < 2 || u >= 14) return p.c(pal::ASPHALT);
            if (v % 4 == 3) return p.c(pal::INK);
            // Spectators sit only in piece 2, on every second column of the two blue rows of a
            // seat row. The columns shift by one from one seat row to the next, so the heads are
            // staggered.
            if (part == 2 && (u % 2 == (v / 4) % 2) && v % 4 < 2) {
                const uint8_t crowd[] = {pal::RED, pal::YELLOW, pal::WHITE, pal::ORANGE, pal::SKY};
                // The final remainder keeps the index within the five colours even if the random
                // value were exactly 1.
                return p.c(crowd[int(hash01(uint32_t(u), uint32_t(v), 97) * 5) % 5]);
            }
            return p.c(v % 4 < 2 ? pal::BLUE : pal::SKY);
        });
    }
}

}  // namespace

// The class pictures must come first, because they create the 256 canvases that the other steps
// index, and the plants are drawn on top of them. The result keeps the order of the codes, so
// pattern t is the picture of tile code t.
std::vector<Pattern4> draw_course_tiles(const Palette16& palette) {
    const Painter p{palette};
    Tiles tiles = wall_class_tiles(p);
    draw_road_marks(tiles, p);
    draw_edges(tiles, p);
    draw_ground(tiles, p);
    draw_plants_and_rocks(tiles, p);
    draw_two_by_two_pieces(tiles, p);
    draw_walls(tiles, p);
    draw_bridge_sides(tiles, p);
    draw_grandstand(tiles, p);

    std::vector<Pattern4> out;
    out.reserve(256);
    for (const Canvas& c : tiles) out.push_back(c.reduce(S, palette, false));
    return out;
}
