/*
 * Draws a small made-up course through the real row, screen and car routines and reads single dots
 * back from the planes to see what was painted. The fixture loads solid one-colour patterns, a
 * 256-row map and one overlay, so that a dot's colour points to its source. Several tests first
 * flood the screen with a mark colour, call one routine and then look for the cells that lost the
 * mark. The screen is a ring of 400 lines, 25 rows of 16, and a place on the course falls on the
 * line given by its laps and y, modulo 400.
 */
#include <gtest/gtest.h>

#include "course/course_map.h"
#include "course/course_view.h"
#include "input/input.h"
#include "support/prepared_machine.h"

namespace {

constexpr int16_t COURSE = 1;
// Cars, mark and base tiles (1..6) share no colour, so one dot tells which of them was painted
// last. The bridge's 4 is also a tile colour, but in row 110, column 11 the tile is 1 + 121 % 6 =
// 2, so the two differ where the car tests look.
constexpr int CAR0_COLOUR = 15;
constexpr int CAR1_COLOUR = 14;
constexpr int MARK = 13;          // tile 13: painted where nothing was drawn
constexpr uint8_t BRIDGE = 0x84;  // pattern 84h: colour 4

// Base tile of map cell (row, column): patterns 1..6, never the mark.
uint8_t tile_of(int row, int column) { return uint8_t(1 + (row + column) % 6); }
int colour_of(uint8_t pattern) { return pattern % 16; }

class CourseView : public PreparedMachine {
protected:
    CourseView() {
        // Pattern n is a solid 16 x 16 square of colour n mod 16, so the
        // picture tells which pattern a cell shows.
        for (int n = 0; n < 256; ++n) solid_pattern(2, 16, n % 16);
        // The order of loading matters: the 256 tiles come first, then car 0's 32 pictures and car
        // 1's, which is what the pattern_base values 256 and 288 below count on.
        for (int n = 0; n < 32; ++n) solid_pattern(4, 32, CAR0_COLOUR);
        for (int n = 0; n < 32; ++n) solid_pattern(4, 32, CAR1_COLOUR);
        std::vector<uint8_t> map(256 * 40);
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 40; ++c) map[size_t(r * 40 + c)] = tile_of(r, c);
        write_file("zoltmap.001", map);
        // Rows 100..147: a bridge over columns 10..12, a shadow at column 20.
        CourseRecord& course = course_table[COURSE];
        course.overlay_count = 1;
        course.overlays[0].first_row = 100;
        course.overlays[0].last_row = 147;
        std::vector<uint8_t> ov(48 * 40, 0);
        for (int r = 0; r < 48; ++r) {
            for (int c = 10; c <= 12; ++c) ov[size_t(r * 40 + c)] = BRIDGE;
            ov[size_t(r * 40 + 20)] = 0x01;
            ov[size_t(r * 40 + 21)] = 0x80;
        }
        write_file("zoltmap0.001", ov);
        EXPECT_EQ(load_course_map(COURSE), 0);
        car_table[0].pattern_base = 256;
        car_table[1].pattern_base = 288;
    }

    int at(int x, int line) { return pixel(machine, 0, x, line); }
    // Samples a dot 5 in from the cell's top left corner; ring_row is a screen row 0..24, not a
    // map row.
    int cell_colour(int column, int ring_row) { return at(column * 16 + 5, ring_row * 16 + 5); }

    void paint_mark() {
        charger_set_colour(CHARGER_RMW, MARK);
        column_box_fill(0, 0, 79, 399);
        charger_off();
    }

    // Sets only the page 0 entries, so the draw calls that follow must use page 0. Clearing drawn
    // means that a 1 found later was set by draw_cars.
    void place(int k, int16_t x, int16_t y, int16_t level) {
        CarRecord& c = car_table[k];
        c.x[0] = x;
        c.y[0] = y;
        c.level[0] = level;
        c.active = 1;
        c.steer = 0;
        c.drawn[0] = 0;
    }

    // Laps and y of the camera, one entry per page. The scroll test puts the old position in entry
    // 1 and the new one in entry 0.
    int16_t wraps[2] = {0, 0};
    int16_t view[2] = {0, 0};
};

TEST_F(CourseView, RingLines) {
    EXPECT_EQ(screen_line(-1), 399);
    EXPECT_EQ(screen_line(400), 0);
    EXPECT_EQ(screen_line(-801), 399);
    EXPECT_EQ(camera_start_line(0, 100), 300);
    EXPECT_EQ(camera_start_line(1, 100), screen_line(4096 + 100 - 200));
}

TEST_F(CourseView, DrawRowFillsItsRingRowAndCaches) {
    const struct {
        int16_t wraps, y;
        int ring_row, map_row;
    } cases[] = {
        {0, 20 * 16 + 5, 20, 20},
        {1, 20 * 16 + 5, (4096 + 325) % 400 / 16, 20},
        {-1, 0, (400 - 4096 % 400) % 400 / 16, 0},
        {0, 110 * 16, 1760 % 400 / 16, 110},  // under the overlay
    };
    for (const auto& c : cases) {
        paint_mark();
        draw_row(COURSE, c.wraps, c.y, &course_map[c.map_row * 40]);
        for (int j = 0; j < 40; ++j) {
            ASSERT_EQ(screen_base_tiles[c.ring_row][j], tile_of(c.map_row, j)) << c.y << " col " << j;
        }
        const bool overlay = c.map_row >= 100;
        EXPECT_EQ(screen_overlay_codes[c.ring_row][11], overlay ? BRIDGE : 0);
        EXPECT_EQ(cell_colour(0, c.ring_row), colour_of(tile_of(c.map_row, 0)));
        EXPECT_EQ(cell_colour(11, c.ring_row), overlay ? colour_of(BRIDGE) : colour_of(tile_of(c.map_row, 11)));
        EXPECT_EQ(cell_colour(21, c.ring_row), colour_of(tile_of(c.map_row, 21)));  // 80h: base shows
        // The shadow: a checker of colour 0 over the base tile.
        const int line = c.ring_row * 16 + 4;
        const int base = colour_of(tile_of(c.map_row, 20));
        if (overlay) {
            // Exactly one of two neighbouring dots is 0. The other must then hold the base colour,
            // which is why their sum is compared next; base tiles are never colour 0 themselves.
            EXPECT_NE(at(20 * 16, line) == 0, at(20 * 16 + 1, line) == 0);
            EXPECT_EQ(at(20 * 16, line) + at(20 * 16 + 1, line), base);
        } else {
            EXPECT_EQ(at(20 * 16, line), base);
        }
        EXPECT_EQ(cell_colour(0, (c.ring_row + 1) % 25), MARK);  // only its own ring row
    }
}

TEST_F(CourseView, DrawScreenHoldsTheTwentyFiveRowsAroundTheCamera) {
    draw_screen(COURSE, 0);
    for (int n = 0; n < 25; ++n) {
        // The camera at y 0 puts rows on both sides of the seam: n = 0 gives y -192, which is ring
        // row 13 and map row 244.
        const int y = -192 + 16 * n;
        const int ring_row = screen_line(y) / 16;
        const int map_row = wrap_y(y) / 16;
        for (int j = 0; j < 40; j += 13) EXPECT_EQ(screen_base_tiles[ring_row][j], tile_of(map_row, j)) << n;
        EXPECT_EQ(cell_colour(3, ring_row), colour_of(tile_of(map_row, 3)));
    }
}

TEST_F(CourseView, RestoreCellsColumnsAtTheEdges) {
    // The columns are those touched by x - 16 to x + 16, both ends included, cut at the map's
    // sides. x 16 reaches 0..32, hence columns 0 to 2; x 624 reaches 608..640, and column 40 does
    // not exist.
    const struct {
        int16_t x;
        int first, last;  // columns restored
    } cases[] = {{16, 0, 2}, {624, 38, 39}, {8, 0, 1}, {320, 19, 21}};
    for (const auto& c : cases) {
        draw_screen(COURSE, 2000);
        paint_mark();
        restore_cells(COURSE, 0, c.x, 2000);
        const int mid = screen_line(2000) / 16;
        for (int ring_row : {(mid + 24) % 25, mid, (mid + 1) % 25}) {
            for (int column = 0; column < 40; ++column) {
                const bool restored = column >= c.first && column <= c.last;
                EXPECT_EQ(cell_colour(column, ring_row) != MARK, restored) << c.x << " col " << column;
            }
        }
        EXPECT_EQ(cell_colour(c.first, (mid + 2) % 25), MARK);
        EXPECT_EQ(cell_colour(c.first, (mid + 23) % 25), MARK);
    }
}

TEST_F(CourseView, CarOnTheLoopSeamIsDrawnBelowTheCamera) {
    const int16_t h = int16_t(map_height());
    view[0] = int16_t(h - 10);
    EXPECT_EQ(wrap_dy(0, view[0]), 10);
    // The car's y of 0 is 10 ahead of the camera's 4086 only if it counts as one lap further; with
    // lap 0 it would be placed 4086 lines above.
    EXPECT_EQ(relative_wraps(0, 0, view[0]), 1);
    EXPECT_EQ(relative_wraps(int16_t(h - 10), 1, 10), 0);
    EXPECT_EQ(relative_wraps(100, 3, 50), 3);
    draw_screen(COURSE, view[0]);
    place(0, 320, 0, 0);
    draw_cars(COURSE, 0, 0, wraps, view);
    EXPECT_EQ(car_table[0].drawn[0], 1);
    // Screen line 200 is the camera centre; the car's centre is 10 lines lower.
    const int centre_line = (camera_start_line(0, view[0]) + 210) % 400;
    EXPECT_EQ(at(320, centre_line), CAR0_COLOUR);
    EXPECT_EQ(at(320, (centre_line + 15) % 400), CAR0_COLOUR);
    EXPECT_NE(at(320, (centre_line + 17) % 400), CAR0_COLOUR);
    EXPECT_NE(at(320, (centre_line + 400 - 17) % 400), CAR0_COLOUR);
    // Erasing uses the same relative wraps and restores the ground.
    erase_cars(COURSE, 0, 0, wraps, view);
    EXPECT_NE(at(320, centre_line), CAR0_COLOUR);
}

TEST_F(CourseView, CarsOutOfSightAreNotDrawn) {
    view[0] = 2000;
    draw_screen(COURSE, 2000);
    place(0, 320, 2200, 0);  // exactly 200 below
    place(1, 320, 1801, 0);  // 199 above
    draw_cars(COURSE, 1, 0, wraps, view);
    EXPECT_EQ(car_table[0].drawn[0], 0);
    EXPECT_EQ(car_table[1].drawn[0], 1);
    // place() is not called again, so drawn is still 1 from the last draw; the 0 expected below
    // shows that draw_cars also writes the flag for a car it skips.
    car_table[1].active = 0;
    draw_cars(COURSE, 1, 0, wraps, view);
    EXPECT_EQ(car_table[1].drawn[0], 0);
}

TEST_F(CourseView, BridgesCoverGroundCarsAndRaisedCarsLieOnTop) {
    view[0] = 110 * 16;
    draw_screen(COURSE, view[0]);
    // The middle of column 11. A 32-dot car here covers x 168..199, wholly within the bridge's
    // 160..207.
    const int16_t bridge_x = 11 * 16 + 8;
    const int16_t y = int16_t(110 * 16 + 8);
    const int line = screen_line(y);
    const struct {
        int16_t level;
        int16_t x;
        int colour;  // at the car's centre
    } cases[] = {
        {0, bridge_x, colour_of(BRIDGE)},   // under the bridge
        {-1, bridge_x, colour_of(BRIDGE)},  // below ground level: still under it
        {1, bridge_x, CAR0_COLOUR},         // on the bridge
        {0, 5 * 16 + 8, CAR0_COLOUR},       // open ground, no overlay
    };
    for (const auto& c : cases) {
        draw_screen(COURSE, view[0]);
        place(0, c.x, y, c.level);
        draw_cars(COURSE, 0, 0, wraps, view);
        EXPECT_EQ(at(c.x, line), c.colour) << c.level << " at " << c.x;
        // The flag tells that the car was painted, not that it can be seen: a car hidden by the
        // bridge has it set too.
        EXPECT_EQ(car_table[0].drawn[0], 1);
    }
    // A shadow shades the ground car beneath it.
    draw_screen(COURSE, view[0]);
    place(0, 20 * 16 + 8, y, 0);
    draw_cars(COURSE, 0, 0, wraps, view);
    EXPECT_EQ(at(20 * 16, line) + at(20 * 16 + 1, line), CAR0_COLOUR);
}

TEST_F(CourseView, PassOrderPutsLowerCarsAndRaisedCarsOnTop) {
    view[0] = 110 * 16;
    const int16_t y = int16_t(110 * 16 + 8);
    const int line = screen_line(y);
    // Both cars stand on the same spot, so the centre dot shows the one painted last. Equal levels
    // test the order of cars within a pass, unequal levels the order of the passes.
    const struct {
        int16_t level0, level1;
        int colour;
    } cases[] = {
        {0, 0, CAR0_COLOUR},  // same pass: car 0 drawn last
        {0, 1, CAR1_COLOUR},  // raised car 1 over ground car 0
        {1, 1, CAR0_COLOUR},
    };
    for (const auto& c : cases) {
        draw_screen(COURSE, view[0]);
        place(0, 5 * 16 + 8, y, c.level0);
        place(1, 5 * 16 + 8, y, c.level1);
        draw_cars(COURSE, 1, 0, wraps, view);
        EXPECT_EQ(at(5 * 16 + 8, line), c.colour) << c.level0 << c.level1;
    }
}

TEST_F(CourseView, ScrollRowsDrawsTheUncoveredRow) {
    // A row is drawn only when the camera enters another 16-line row: 1600 to 1615 stays in row
    // 100, while 1590 lies in row 99 and 1616 in row 101. Going up uncovers the row 192 above the
    // camera, going down the one 192 below.
    const struct {
        int16_t old_y, new_y;
        int dir;
        int16_t drawn_y;
    } cases[] = {
        {1600, 1590, -1, 1590 - 192},
        {1600, 1616, 1, 1616 + 192},
        {1600, 1615, 0, 0},
        {5, 4090, -1, 4090 - 192},  // over the seam, wraps -1
    };
    for (const auto& c : cases) {
        wraps[1] = 0;
        view[1] = c.old_y;
        // Only the seam case jumps up by more than 100, so this gives lap -1 to that case and 0 to
        // the others.
        wraps[0] = c.new_y > c.old_y + 100 ? -1 : 0;
        view[0] = c.new_y;
        paint_mark();
        EXPECT_EQ(scroll_rows(COURSE, 0, wraps, view), c.dir) << c.new_y;
        if (c.dir == 0) continue;
        const int ring_row = screen_line(int32_t(wraps[0]) * 4096 + c.drawn_y) / 16;
        EXPECT_EQ(screen_base_tiles[ring_row][7], tile_of(wrap_y(c.drawn_y) / 16, 7));
        EXPECT_EQ(cell_colour(7, ring_row), colour_of(tile_of(wrap_y(c.drawn_y) / 16, 7)));
    }
}

TEST_F(CourseView, ManualCameraMovesSixteenAndWraps) {
    const int16_t h = int16_t(map_height());
    // y and laps change together at the seam: 8 - 16 becomes 4088 on lap -1, and 4088 + 16 becomes
    // 8 one lap on.
    const struct {
        InputBits bits;
        int16_t y, wraps;
        int16_t new_y, new_wraps;
    } cases[] = {
        {IN_UP, 100, 0, 84, 0},
        {IN_UP, 8, 0, int16_t(h - 8), -1},
        {IN_DOWN, int16_t(h - 8), 2, 8, 3},
        {IN_UP | IN_DOWN, 100, 0, 100, 0},
        {0, 100, 0, 100, 0},
    };
    for (const auto& c : cases) {
        input_bits = c.bits;
        view[1] = c.y;
        wraps[1] = c.wraps;
        manual_camera(1, wraps, view);
        EXPECT_EQ(view[1], c.new_y);
        EXPECT_EQ(wraps[1], c.new_wraps);
    }
    // input_bits is global, so it is cleared to keep a held direction out of later tests.
    input_bits = 0;
}

TEST_F(CourseView, FollowCameraTakesTheCarsPagePosition) {
    // The car's lap count is wider than the camera's; only its low 16 bits, here 3, are expected
    // to arrive.
    car_table[2].wraps[1] = 0x00010003;
    car_table[2].y[1] = 777;
    follow_camera(2, 1, wraps, view);
    EXPECT_EQ(wraps[1], 3);
    EXPECT_EQ(view[1], 777);
}

}  // namespace
