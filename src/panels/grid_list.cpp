/*
 * Rolls the starting grid up the screen. The list inverts the course's car-to-slot table, then
 * feeds each slot's five lines in at the bottom row, every line scrolled smoothly into place.
 * Input that interrupts a line is passed up as true and ends the list, and the scroll region is
 * still reset.
 */
#include <initializer_list>

#include "graphics/vsync.h"
#include "input/input.h"
#include "machine/bus.h"
#include "panels/race_panels.h"
#include "records/record_book.h"
#include "text/text_layer.h"

namespace {

constexpr int16_t BOTTOM_ROW = 23;
constexpr uint16_t TEXT_SMOOTH_SCROLL_PORT = 0x76;
constexpr int16_t TRAILING_LINES = 23;

uint8_t grid_attribute(int16_t k) { return k == 0 ? 0x41 : k == 1 ? 0x21 : 0x01; }

// The five lines of one grid position; true when interrupted.
bool grid_entry(int16_t n, int16_t k) {
    const int16_t c = (n % 2 == 0) ? 30 : 4;
    const uint8_t a = grid_attribute(k);
    // An empty slot (k = -1) takes two blank lines here, so that every slot is five lines high.
    if (k >= 0) {
        const CarRecord& car = car_table[k];
        if (grid_list_line(c + 10, BOTTOM_ROW, car.car_name, a)) return true;
        // Lands beside the name just drawn, as the row moves only with the next grid_list_line.
        text_put_unum(c + 4, BOTTOM_ROW, uint16_t(car.car_number), 2, a);
        if (grid_list_line(c + 10, BOTTOM_ROW, car.car_team, a)) return true;
    } else {
        if (grid_list_line(c + 4, BOTTOM_ROW, "", ATTR_WHITE)) return true;
        if (grid_list_line(c + 4, BOTTOM_ROW, "", ATTR_WHITE)) return true;
    }
    text_put_uchar(c, BOTTOM_ROW, 0x02, a);
    text_put_uchar(c + 2, BOTTOM_ROW, 0x03, a);
    if (grid_list_line(c, BOTTOM_ROW, "", ATTR_WHITE)) return true;
    text_put_uchar(c, BOTTOM_ROW, 0x04, a);
    for (int16_t i = 1; i <= 22; ++i) text_put_uchar(c + 2 * i, BOTTOM_ROW, 0x05, a);
    if (grid_list_line(c, BOTTOM_ROW, "", ATTR_WHITE)) return true;
    return grid_list_line(c, BOTTOM_ROW, "", ATTR_WHITE) != 0;
}

}  // namespace

int16_t grid_list_line(int16_t x, int16_t y, const char* text, uint8_t attribute) {
    // Three partial moves of 4 lines, then the offset returns to 0 as the text itself moves up a
    // row, so the motion looks continuous.
    for (uint8_t offset : {uint8_t(4), uint8_t(8), uint8_t(12)}) {
        if (input_poll()) return 1;
        vsync_wait();
        input_add_keys();
        if (input_bits & IN_DRIVING) return 1;
        outportb(TEXT_SMOOTH_SCROLL_PORT, offset);
    }
    vsync_wait();
    outportb(TEXT_SMOOTH_SCROLL_PORT, 0);
    text_scroll_up(0x20, ATTR_WHITE);
    text_put_ustr(x, y, text, attribute);
    return 0;
}

void grid_list(int16_t course) {
    const CourseRecord& c = course_table[course];
    int16_t order[CAR_COUNT];
    for (int16_t& o : order) o = -1;
    for (int16_t k = 0; k < CAR_COUNT; ++k) {
        // Slots count from 1; a value outside 1 to CAR_COUNT leaves the car out, and of two cars
        // in one slot the later wins.
        const int16_t s = c.start_slot[k];
        if (s > 0 && s <= CAR_COUNT) order[s - 1] = k;
    }
    text_scroll_region(0, 22);
    text_window(0, 1, 79, 23);
    bool stopped = false;
    for (int16_t n = 0; n < CAR_COUNT && !stopped; ++n) stopped = grid_entry(n, order[n]);
    // The last entry is scrolled off the list with the column it stood in.
    const int16_t last_column = (CAR_COUNT - 1) % 2 == 0 ? 30 : 4;
    for (int16_t i = 0; i < TRAILING_LINES && !stopped; ++i) {
        stopped = grid_list_line(last_column, BOTTOM_ROW, "", ATTR_WHITE) != 0;
    }
    text_scroll_reset();
}
