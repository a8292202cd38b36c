#pragma once
// Drawing the course and the cars on the two graphics pages. Each 400-line
// page is a ring holding the 25 map rows around the camera; the display
// start line does the scrolling, so a camera move costs one new row.
#include <cstdint>

constexpr int16_t RING_ROWS = 25;
constexpr int16_t RING_LINES = 400;
constexpr int16_t VIEW_PLAYER = 0;        // view code of car 0, the player's
constexpr int16_t VIEW_CONTROL_LINE = 8;  // view code of the fixed camera
// Half the screen height: the camera sits at screen line 200, and cars this
// close to it are visible.
constexpr int16_t HALF_SCREEN = 200;
// Distance from the camera centre to the centre of the top and bottom ring
// rows, where a scrolled-in map row lies.
constexpr int16_t EDGE_ROW = 192;

// What each cell of the ring shows, by ring row and tile column; both pages
// hold the same rows at the same ring rows.
extern uint8_t screen_base_tiles[RING_ROWS][40];
extern uint8_t screen_overlay_codes[RING_ROWS][40];

// The map y of a point `wraps` loop-seam crossings past y.
int32_t absolute_y(int16_t wraps, int16_t y);
// Ring line 0..399 of an absolute y.
int16_t screen_line(int32_t y);
// Display start line that puts the camera at screen line 200.
int16_t camera_start_line(int16_t wraps, int16_t y);
// Draws the map row holding y (row address given) into its ring row of the
// draw page and fills both caches for it.
void draw_row(int16_t course, int16_t wraps, int16_t y, const uint8_t* row);
// draw_row for the 25 rows around y, with wraps 0.
void draw_screen(int16_t course, int16_t y);
// Redraws the 3 x 3 ring cells around (x, y) from the caches.
void restore_cells(int16_t course, int16_t wraps, int16_t x, int16_t y);
// Redraws the overlay of the 3 x 3 ring cells around (x, y).
void redraw_overlay_cells(int16_t course, int16_t wraps, int16_t x, int16_t y);
// Wraps of a car at map y relative to a camera at (view_wraps, view_y).
int16_t relative_wraps(int16_t y, int16_t view_wraps, int16_t view_y);
// Draws car k's sprite for page d at the given wraps (no overlay pass).
void draw_car_sprite(int16_t k, int16_t d, int16_t wraps);

// Race-time operations on page d, with the course, the cars and the camera
// given (race/race_view.h has them for the running race).
void erase_cars(int16_t course, int16_t opponent_count, int16_t d, const int16_t view_wraps[2],
                const int16_t view_y[2]);
void draw_cars(int16_t course, int16_t opponent_count, int16_t d, const int16_t view_wraps[2], const int16_t view_y[2]);
// View code 8: IN_UP / IN_DOWN of input_bits move the camera of page d by 16.
void manual_camera(int16_t d, int16_t view_wraps[2], int16_t view_y[2]);
// View codes 0..7: the camera of page d on car `car`'s page-d position.
void follow_camera(int16_t car, int16_t d, int16_t view_wraps[2], int16_t view_y[2]);
// Draws the row the camera of page d uncovered against page 1 - d; gives the
// new scroll_dir (-1 up, +1 down, 0 none).
int16_t scroll_rows(int16_t course, int16_t d, const int16_t view_wraps[2], const int16_t view_y[2]);
