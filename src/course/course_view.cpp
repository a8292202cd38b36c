/*
 * Draws the course into a ring of 25 tile rows and the cars on top of it. draw_row paints one map
 * row and records its tiles and overlay codes in two caches, from which restore_cells later
 * repaints the cells under a car without going back to the map. Positions travel as a wrap count
 * and a map y; absolute_y joins them and screen_line folds the result into the ring. For a page,
 * erase_cars relies on the drawn flags draw_cars left there, and needs the car and camera
 * positions of that same drawing.
 */
#include "course/course_view.h"

#include <cstring>

#include "course/course_map.h"
#include "graphics/sprites.h"
#include "graphics/video.h"
#include "input/input.h"
#include "machine/bus.h"
#include "records/record_book.h"

uint8_t screen_base_tiles[RING_ROWS][40];
uint8_t screen_overlay_codes[RING_ROWS][40];

namespace {

// Taken off a car's x and y to get the top left corner of its sprite, so car positions are sprite
// centres.
constexpr int16_t SPRITE_HALF = 16;

// The box counts two columns to a tile, so tile column 5 spans 10 and 11. The charger is switched
// off again at the end so that later drawing does not go through it.
void shadow(int16_t column, int16_t line) {
    charger_set_colour(CHARGER_RMW, 0);
    column_box_dither(2 * column, line, 2 * column + 1, line + TILE_SIZE - 1);
    charger_off();
}

// The cell drawing rule: base tile, shaded base tile, or the overlay picture.
int cell_pattern(uint8_t base, uint8_t code) {
    // A shadow code gives the base tile too, and the callers add the shading afterwards. Any other
    // code, 0x45 for instance, is itself the pattern number.
    return code == OVERLAY_NONE || code == OVERLAY_EDGE || code == OVERLAY_SHADOW ? base : code;
}

// The overlay rule, over a car already drawn.
void draw_overlay(int16_t column, int16_t line, uint8_t code) {
    if (code == OVERLAY_NONE || code == OVERLAY_EDGE) return;
    if (code == OVERLAY_SHADOW) {
        shadow(column, line);
    } else {
        // The picture is opaque, so it hides whatever part of the car lies in this cell.
        sprite_put_opaque8(column * TILE_SIZE, line, code);
    }
}

bool visible(int16_t y, int16_t view_y) {
    // The difference is taken the short way round the loop: with a height of 1600, a car at 10 and
    // a camera at 1590 are 20 apart, not 1580. A distance of exactly 200 no longer counts as
    // visible.
    const int16_t d = wrap_dy(y, view_y);
    return d < HALF_SCREEN && d > -HALF_SCREEN;
}

}  // namespace

// With a height of 1600, wraps 2 and y 40 give 3240. The sum is 32 bits wide because a few laps of
// a long map exceed 16 bits.
int32_t absolute_y(int16_t wraps, int16_t y) { return int32_t(wraps) * map_height() + y; }

int16_t screen_line(int32_t y) {
    int32_t line = y % RING_LINES;
    if (line < 0) line += RING_LINES;
    return int16_t(line);
}

int16_t camera_start_line(int16_t wraps, int16_t y) { return screen_line(absolute_y(wraps, y) - HALF_SCREEN); }

void draw_row(int16_t course, int16_t wraps, int16_t y, const uint8_t* row) {
    // The ring row follows the absolute y and the map row the wrapped y, because the map height
    // need not be a multiple of 400. On a map of 101 rows, wraps 1 and y 0 are absolute 1616,
    // which is ring row 1 but map row 0.
    const int16_t ring_row = int16_t(screen_line(absolute_y(wraps, y)) / TILE_SIZE);
    const int16_t line = int16_t(ring_row * TILE_SIZE);
    const int16_t m = int16_t(wrap_y(y) / TILE_SIZE);
    const int16_t ov = find_overlay(course, m);
    uint8_t* base = screen_base_tiles[ring_row];
    uint8_t* codes = screen_overlay_codes[ring_row];
    const uint8_t* overlay = nullptr;
    if (ov >= 0) {
        const OverlayRecord& o = course_table[course].overlays[ov];
        // Overlay data begins at the overlay's own first row: map row 12 of an overlay starting at
        // row 10 lies 80 bytes in.
        overlay = far_ram(o.overlay_data.seg, uint16_t(o.overlay_data.off + (m - o.first_row) * MAP_COLUMNS));
    }
    int patterns[MAP_COLUMNS];
    std::memmove(base, row, MAP_COLUMNS);
    if (!overlay) {
        // No overlay on this row: every cell shows its base tile, none shaded.
        std::memset(codes, OVERLAY_NONE, MAP_COLUMNS);
        for (int16_t j = 0; j < MAP_COLUMNS; ++j) patterns[j] = row[j];
        sprite_put_opaque8_row(0, line, TILE_SIZE, patterns, MAP_COLUMNS);
        return;
    }
    for (int16_t j = 0; j < MAP_COLUMNS; ++j) {
        const uint8_t b = row[j];
        const uint8_t o = overlay[j];
        codes[j] = o;
        patterns[j] = cell_pattern(b, o);
    }
    // The whole row of cells at once, then the shadows: a shadow stays
    // inside its own cell, so this gives what drawing cell by cell gives.
    sprite_put_opaque8_row(0, line, TILE_SIZE, patterns, MAP_COLUMNS);
    for (int16_t j = 0; j < MAP_COLUMNS; ++j)
        if (codes[j] == OVERLAY_SHADOW) shadow(j, line);
}

void draw_screen(int16_t course, int16_t y) {
    for (int16_t n = 0; n < RING_ROWS; ++n) {
        // Runs from y - 192 for n = 0 through y itself for n = 12 to y + 192 for n = 24. The
        // result may lie off the map at either end; wrap_y brings it back for the map address,
        // while draw_row takes it as it is.
        const int16_t ry = int16_t(y - EDGE_ROW + TILE_SIZE * n);
        draw_row(course, 0, ry, &course_map[(wrap_y(ry) / TILE_SIZE) * MAP_COLUMNS]);
    }
}

namespace {

// The columns on the page of the cells at x - 16, x and x + 16: `count`
// next to each other from `first` on.
struct Columns {
    int16_t first, count;
};
constexpr int16_t MOST_COLUMNS = 3, MOST_ROWS = 3;
// restore_cells hands over up to three rows of three cells in one block, which must stay within
// the limits of the block call.
static_assert(MOST_ROWS <= SQUARE_BLOCKS_MOST && MOST_COLUMNS <= SQUARE_BLOCK_MOST_SQUARES);
// Cells off the page are left out: x = 100 gives columns 5 to 7, x = 8 gives columns 0 and 1.
Columns columns_around(int16_t x) {
    Columns c{0, 0};
    for (int16_t dx = -TILE_SIZE; dx <= TILE_SIZE; dx = int16_t(dx + TILE_SIZE)) {
        const int16_t px = int16_t(x + dx);
        // Tested before the division, as -8 / 16 is 0 and would count column 0 twice.
        if (px < 0 || px > 639) continue;
        if (c.count++ == 0) c.first = int16_t(px / TILE_SIZE);
    }
    return c;
}

// The ring rows of the three rows of cells around a car, row(dy, ring
// row) for each (dy the row's offset).
template <class Row>
void for_rows_around(int16_t wraps, int16_t y, Row row) {
    // The row offset is added before folding into the ring, so rows on both sides of the ring's
    // end come out right: a centre at 5 gives ring rows 24, 0 and 1.
    const int32_t centre = absolute_y(wraps, y);
    for (int16_t dy = -TILE_SIZE; dy <= TILE_SIZE; dy = int16_t(dy + TILE_SIZE))
        row(dy, int16_t(screen_line(centre + dy) / TILE_SIZE));
}

}  // namespace

void restore_cells(int16_t /*course*/, int16_t wraps, int16_t x, int16_t y) {
    // Each row's cells at once, then their shadows: a shadow stays inside
    // its own cell, so this gives what drawing cell by cell gives. Rows
    // without shadows go on together with the next row's cells, in one
    // block: nothing is drawn between them.
    const Columns c = columns_around(x);
    if (c.count == 0) return;
    int lines[MOST_ROWS];
    int patterns[MOST_ROWS * MOST_COLUMNS];
    int pending = 0;
    const auto put_pending = [&] {
        if (pending > 0) sprite_put_square_blocks(c.first * TILE_SIZE, lines, pending, patterns, c.count);
        pending = 0;
    };
    for_rows_around(wraps, y, [&](int16_t, int16_t ring_row) {
        const int16_t line = int16_t(ring_row * TILE_SIZE);
        const uint8_t* codes = screen_overlay_codes[ring_row];
        bool shaded = false;
        for (int16_t j = 0; j < c.count; ++j) {
            const uint8_t code = codes[c.first + j];
            // Rows are packed c.count apart, not MOST_COLUMNS, to match the count given to the
            // block call at a page edge.
            patterns[pending * c.count + j] = cell_pattern(screen_base_tiles[ring_row][c.first + j], code);
            shaded |= code == OVERLAY_SHADOW;
        }
        lines[pending++] = line;
        if (!shaded) return;
        // The cells must be on the page before their shading, or the tiles would paint over it.
        put_pending();
        for (int16_t j = c.first; j < c.first + c.count; ++j)
            if (codes[j] == OVERLAY_SHADOW) shadow(j, line);
    });
    // Puts the rows gathered since the last shaded one.
    put_pending();
}

void redraw_overlay_cells(int16_t course, int16_t wraps, int16_t x, int16_t y) {
    const Columns c = columns_around(x);
    for_rows_around(wraps, y, [course, y, c](int16_t dy, int16_t ring_row) {
        // The overlay is looked up by map row, wrapped over the loop seam, while the codes drawn
        // come from the ring cache.
        if (find_overlay(course, int16_t(wrap_y(int32_t(y) + dy) / TILE_SIZE)) < 0) return;
        for (int16_t j = c.first; j < c.first + c.count; ++j)
            draw_overlay(j, int16_t(ring_row * TILE_SIZE), screen_overlay_codes[ring_row][j]);
    });
}

// Picks the lap that puts the car nearest the camera. With a height of 1600, a camera at wraps 2,
// y 1590 and a car at y 10 differ by -1580, so the car gets wraps 3 and lies 20 below the camera.
int16_t relative_wraps(int16_t y, int16_t view_wraps, int16_t view_y) {
    const int32_t d = int32_t(y) - view_y;
    const int32_t half = map_height() / 2;
    if (d < half && d > -half) return view_wraps;
    return d > 0 ? int16_t(view_wraps - 1) : int16_t(view_wraps + 1);
}

void draw_car_sprite(int16_t k, int16_t d, int16_t wraps) {
    const CarRecord& car = car_table[k];
    const int16_t line = screen_line(absolute_y(wraps, car.y[d]) - SPRITE_HALF);
    // The pattern moves on by one for every 8 units of steer. A sprite near the ring's end runs
    // over it, hence the wrapping put.
    sprite_put_wrap(car.x[d] - SPRITE_HALF, line, car.pattern_base + car.steer / 8);
}

void erase_cars(int16_t course, int16_t opponent_count, int16_t d, const int16_t view_wraps[2],
                const int16_t view_y[2]) {
    // The bound is inclusive: car 0 is the player's, and the opponents are 1 to opponent_count.
    for (int16_t k = 0; k <= opponent_count; ++k) {
        const CarRecord& car = car_table[k];
        if (!car.drawn[d]) continue;
        restore_cells(course, relative_wraps(car.y[d], view_wraps[d], view_y[d]), car.x[d], car.y[d]);
    }
}

// Cars on the ground come first, each covered by its overlay cells, then the raised cars with
// nothing over them, so a bridge hides the former and carries the latter. Both passes count down,
// which leaves car 0 on top within its pass.
void draw_cars(int16_t course, int16_t opponent_count, int16_t d, const int16_t view_wraps[2],
               const int16_t view_y[2]) {
    for (int16_t k = opponent_count; k >= 0; --k) {
        CarRecord& car = car_table[k];
        // Cleared for raised cars too, before the level test; the second pass only sets the flag.
        car.drawn[d] = 0;
        if (car.level[d] >= 1 || !car.active || !visible(car.y[d], view_y[d])) continue;
        const int16_t w = relative_wraps(car.y[d], view_wraps[d], view_y[d]);
        draw_car_sprite(k, d, w);
        redraw_overlay_cells(course, w, car.x[d], car.y[d]);
        car.drawn[d] = 1;
    }
    for (int16_t k = opponent_count; k >= 0; --k) {
        CarRecord& car = car_table[k];
        if (car.level[d] < 1 || !car.active || !visible(car.y[d], view_y[d])) continue;
        draw_car_sprite(k, d, relative_wraps(car.y[d], view_wraps[d], view_y[d]));
        car.drawn[d] = 1;
    }
}

void manual_camera(int16_t d, int16_t view_wraps[2], int16_t view_y[2]) {
    if (input_bits & IN_UP) {
        // One step is one tile row, which is as much as scroll_rows draws in a call.
        view_y[d] = int16_t(view_y[d] - TILE_SIZE);
        if (view_y[d] < 0) {
            // The wrap count and y change together, so the absolute y still moves by just 16: at
            // height 1600, y 8 becomes -8 and then 1592, one wrap lower.
            view_wraps[d] = int16_t(view_wraps[d] - 1);
            view_y[d] = wrap_y(view_y[d]);
        }
    }
    if (input_bits & IN_DOWN) {
        view_y[d] = int16_t(view_y[d] + TILE_SIZE);
        if (view_y[d] >= map_height()) {
            view_wraps[d] = int16_t(view_wraps[d] + 1);
            view_y[d] = wrap_y(view_y[d]);
        }
    }
}

void follow_camera(int16_t car, int16_t d, int16_t view_wraps[2], int16_t view_y[2]) {
    view_wraps[d] = int16_t(car_table[car].wraps[d]);
    view_y[d] = car_table[car].y[d];
}

// The other page holds the previous camera, and the two are compared by whole tile rows. One call
// draws a single row, so it covers a move of up to 16 lines between the pages.
int16_t scroll_rows(int16_t course, int16_t d, const int16_t view_wraps[2], const int16_t view_y[2]) {
    const int16_t e = int16_t(1 - d);
    // Masking rounds down for negative values as well: -8 gives -16, where a division would round
    // towards 0 and merge two rows.
    const int32_t old_row = absolute_y(view_wraps[e], view_y[e]) & ~int32_t(15);
    const int32_t new_row = absolute_y(view_wraps[d], view_y[d]) & ~int32_t(15);
    if (old_row == new_row) return 0;
    const int16_t dir = old_row > new_row ? -1 : 1;
    // From y 96 to 112 the direction is 1 and the new row is the one holding 304.
    const int16_t y = int16_t(view_y[d] + EDGE_ROW * dir);
    draw_row(course, view_wraps[d], y, &course_map[(wrap_y(y) / TILE_SIZE) * MAP_COLUMNS]);
    return dir;
}
