#pragma once
// The course map: 40 tiles of 16 x 16 pixels across, up to 512 rows down,
// looping vertically (below the last row comes row 0 again). Overlay maps
// add a second layer of tiles over a band of rows for bridges and tunnels.
#include <cstdint>

#include "records/record_book.h"

constexpr int16_t MAP_COLUMNS = 40;    // tiles per row, one screen width
constexpr int16_t MAP_MAX_ROWS = 512;  // rows the map area holds
constexpr int16_t MAP_MIN_ROWS = 25;   // one screen: fewer cannot be raced
constexpr int16_t TILE_SIZE = 16;      // pixels per tile side

// Wall classes, bits 6..7 of a tile byte or overlay code.
constexpr uint8_t CLASS_ROAD = 0;
constexpr uint8_t CLASS_SLOW = 1;
constexpr uint8_t CLASS_WALL = 2;

// Overlay codes with a meaning of their own.
constexpr uint8_t OVERLAY_NONE = 0x00;    // base tile shows, road for raised cars
constexpr uint8_t OVERLAY_SHADOW = 0x01;  // base tile shaded by a checker of colour 0
constexpr uint8_t OVERLAY_EDGE = 0x80;    // invisible edge of a raised road

extern uint8_t course_map[MAP_MAX_ROWS * MAP_COLUMNS];  // rows of 40 tile bytes
extern uint32_t map_rows;                               // rows loaded

// The map height H = map_rows * 16 as used in all loop arithmetic.
inline int32_t map_height() { return int32_t(map_rows) * TILE_SIZE; }

// Loads zoltmap.NNN and the course's overlay maps zoltmapI.NNN.
// 0; ERR_FILE_MISSING when a file cannot be opened or the map has fewer than
// 25 rows; ERR_NO_MEMORY when an overlay block cannot be had; ERR_READ_SHORT
// when an overlay file is shorter than its rows. On failure the overlay
// blocks taken by this call are given back.
int16_t load_course_map(int16_t course);
// Gives back the overlay blocks of the course.
void release_overlay_maps(int16_t course);
// Bit k set when the map file of course k (0..15) can be opened.
uint16_t course_maps_present();
// Once the record book `book` has loaded: a course whose overlays name rows
// its map does not have, or more than its overlay files hold, cannot be
// raced; it leaves course_definitions_valid (the course list greys it), and
// the standard error handle names the book and the course.
// Only the courses with overlays have their map files looked at; the
// every-map check opens all of them, and is the reference the other equals.
void course_maps_check(const char* book);
void course_maps_check_every_map(const char* book);
// Overlays in use; a count beyond the table is never trusted.
inline int16_t overlays_used(const CourseRecord& c) {
    return c.overlay_count > OVERLAYS_MAX ? OVERLAYS_MAX : c.overlay_count;
}
// First overlay of the course covering the map row, or -1. Inline, as
// every car asks for it every frame.
inline int16_t find_overlay(int16_t course, int16_t row) {
    const CourseRecord& c = course_table[course];
    const int16_t count = overlays_used(c);
    for (int16_t i = 0; i < count; ++i) {
        if (c.overlays[i].first_row <= row && row <= c.overlays[i].last_row) return i;
    }
    return -1;
}
// Tile byte or overlay code at (x, y) for a car of that level.
uint8_t cell_code(int16_t course, int16_t x, int16_t y, int16_t level);
// The cell codes of the four corners of a box as cell_code gives them: of
// (x0, y0) and (x1, y0) for a car of level0, then of (x0, y1) and (x1, y1)
// for a car of level1. box_cell_codes reads a box on the ground, on columns
// 0..39 and within a map height of the map, straight from its two rows, and
// any other box as box_cell_codes_exact does: cell by cell from cell_code.
void box_cell_codes_exact(int16_t course, int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t level0,
                          int16_t level1, uint8_t codes[4]);
inline void box_cell_codes(int16_t course, int16_t x0, int16_t x1, int16_t y0, int16_t y1, int16_t level0,
                           int16_t level1, uint8_t codes[4]) {
    const int32_t height = int32_t(map_rows) * TILE_SIZE;
    // Columns 0..39 only: column 40 reads on into the next row, or into
    // row 0 after the last, and is left to cell_code.
    const uint32_t width = uint32_t(MAP_COLUMNS) * TILE_SIZE;
    int32_t row0 = y0, row1 = y1;
    if (row0 < 0) row0 += height;
    if (row0 >= height) row0 -= height;
    if (row1 < 0) row1 += height;
    if (row1 >= height) row1 -= height;
    if ((level0 | level1) != 0 || uint32_t(row0) >= uint32_t(height) || uint32_t(row1) >= uint32_t(height) ||
        uint32_t(x0) >= width || uint32_t(x1) >= width) {
        box_cell_codes_exact(course, x0, x1, y0, y1, level0, level1, codes);
        return;
    }
    const uint8_t* cells0 = &course_map[(row0 >> 4) * MAP_COLUMNS];
    const uint8_t* cells1 = &course_map[(row1 >> 4) * MAP_COLUMNS];
    const int32_t column0 = x0 >> 4, column1 = x1 >> 4;
    codes[0] = cells0[column0];
    codes[1] = cells0[column1];
    codes[2] = cells1[column0];
    codes[3] = cells1[column1];
}

// y reduced into 0..H-1. Inline, as the race asks for it several times a
// car a frame.
inline int16_t wrap_y(int32_t y) {
    const int32_t h = map_height();
    if (h <= 0) return 0;
    // Most y are on the map already.
    if (uint32_t(y) < uint32_t(h)) return int16_t(y);
    y %= h;
    if (y < 0) y += h;
    return int16_t(y);
}
// y1 - y2 reduced into the open range (-H/2, H/2).
inline int16_t wrap_dy(int16_t y1, int16_t y2) {
    const int32_t h = map_height();
    // h / 2 of a height of whole rows.
    const int32_t half = int32_t(map_rows) * (TILE_SIZE / 2);
    int32_t d = int16_t(y1 - y2);
    // Most d are in (-H/2, H/2] already, which the steps below leave.
    if (uint32_t(d + half - 1) < uint32_t(h)) return int16_t(d);
    if (d >= half) d -= h;
    if (d <= -half) d += h;
    return int16_t(d);
}
