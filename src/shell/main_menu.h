#pragma once
#include <cstdint>

// Main menu results.
enum MenuItem : int16_t {
    MENU_CHAMPIONSHIP = 0,  // drawn, never chosen
    MENU_PRACTICE = 1,
    MENU_REPLAY = 2,
    MENU_RECORD = 3,
    MENU_EXIT = 4,
};

constexpr int TITLE_COLUMNS = 21;
constexpr int TITLE_ROWS = 6;
// Cells of the title grid that show the spinning car: "ZOLT" in block
// letters six cells high.
extern const uint16_t TITLE_GRID[TITLE_ROWS * TITLE_COLUMNS];
extern const char ATTRACT_TEXT[28];

extern uint16_t menu_cursor;     // 1..4, kept for the whole run
extern uint16_t attract_course;  // 0..15, the course the next attract title shows

// The menu cursor and the title's car picture as at program start.
void main_menu_reset();
// A MenuItem from 1 to 4.
int16_t main_menu();
// Shows the attract title once; 0, or the code of a course map that failed to load.
int16_t attract_title();
void title_grid_draw();
