/*
 * Shows the 16 courses' records as a list with a cursor, and one course's records as a page that
 * scrolls. record_list_select returns the chosen course; record_list_show has page_template_fill
 * lay out the whole page in PAGE_TEMPLATE and then draws lines of it into graphics memory, used as
 * a ring of 25 slots of 16 dot lines. Scrolling draws one new line, moves the display start and
 * clears the line that left. record_cursor and page_scroll outlast the calls, so both screens open
 * where they were left.
 */
#include "shell/record_screens.h"

#include <cstring>

#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "race/laps.h"
#include "records/record_book.h"
#include "screen/game_options.h"
#include "screen/labels.h"
#include "screen/pacer.h"
#include "shell/menu_screen.h"
#include "text/str_format.h"
#include "text/text_layer.h"
#include "text/user_font.h"

// Each line holds its characters, a closing 0 and then one colour per column.
uint8_t PAGE_TEMPLATE[PAGE_LINES][PAGE_LINE_BYTES];
uint16_t record_cursor = 0;
uint16_t page_scroll = 0;

namespace {

constexpr uint8_t WHITE = COLOUR_WHITE;
constexpr uint8_t GREY = COLOUR_GREY;
constexpr uint8_t BLACK = COLOUR_BLACK;
constexpr uint16_t EMPTY_SLOT = 0xFFFF;
constexpr int GOAL_ROW = 16;
constexpr int LIST_BAR_LAST_COLUMN = 76;

const char* const PAGE_TEXT[PAGE_LINES] = {
    "RECORD TIME",
    "         1LAP                TOTAL",
    "   RECORD     BEST     RECORD     BEST",
    "  00'00'00  00'00'00  00'00'00  00'00'00",
    "",
    "EACH LAP TIME",
    "            EACH             TOTAL",
    " LAP  RECORD    BEST    RECORD    BEST",
    " 01  00'00'00 00'00'00 00'00'00 00'00'00",
    " 02  00'00'00 00'00'00 00'00'00 00'00'00",
    " 03  00'00'00 00'00'00 00'00'00 00'00'00",
    " 04  00'00'00 00'00'00 00'00'00 00'00'00",
    " 05  00'00'00 00'00'00 00'00'00 00'00'00",
    " 06  00'00'00 00'00'00 00'00'00 00'00'00",
    " 07  00'00'00 00'00'00 00'00'00 00'00'00",
    " 08  00'00'00 00'00'00 00'00'00 00'00'00",
    " 09  00'00'00 00'00'00 00'00'00 00'00'00",
    " 10  00'00'00 00'00'00 00'00'00 00'00'00",
    " 11  00'00'00 00'00'00 00'00'00 00'00'00",
    " 12  00'00'00 00'00'00 00'00'00 00'00'00",
    " 13  00'00'00 00'00'00 00'00'00 00'00'00",
    " 14  00'00'00 00'00'00 00'00'00 00'00'00",
    " 15  00'00'00 00'00'00 00'00'00 00'00'00",
    " 16  00'00'00 00'00'00 00'00'00 00'00'00",
    "     00'00'00 00'00'00 00'00'00 00'00'00",
    "",
    "RANKING",
    "   LAP              CAR NUMBER",
    "  START   00  00  00  00  00  00  00  00",
    "   01     00  00  00  00  00  00  00  00",
    "   02     00  00  00  00  00  00  00  00",
    "   03     00  00  00  00  00  00  00  00",
    "   04     00  00  00  00  00  00  00  00",
    "   05     00  00  00  00  00  00  00  00",
    "   06     00  00  00  00  00  00  00  00",
    "   07     00  00  00  00  00  00  00  00",
    "   08     00  00  00  00  00  00  00  00",
    "   09     00  00  00  00  00  00  00  00",
    "   10     00  00  00  00  00  00  00  00",
    "   11     00  00  00  00  00  00  00  00",
    "   12     00  00  00  00  00  00  00  00",
    "   13     00  00  00  00  00  00  00  00",
    "   14     00  00  00  00  00  00  00  00",
    "   15     00  00  00  00  00  00  00  00",
    "  GOAL    00  00  00  00  00  00  00  00",
};

uint8_t* page_chars(int line) { return PAGE_TEMPLATE[line]; }
uint8_t* page_colours(int line) { return PAGE_TEMPLATE[line] + PAGE_COLUMNS + 1; }

void set_colour(int line, int column, int count, uint8_t colour) {
    std::memset(page_colours(line) + column, colour, size_t(count));
}

// A time of 8 characters at a column; grey when it is missing or `grey`.
void put_time(int line, int column, uint16_t t, bool grey) {
    std::memcpy(page_chars(line) + column, format_time(t), 8);
    if (t == NO_TIME || grey) set_colour(line, column, 8, GREY);
}

// The first two characters of the number in at least two digits.
void put_number2(int line, int column, uint16_t value) {
    uint8_t* at = page_chars(line) + column;
    if (value == EMPTY_SLOT) {
        at[0] = at[1] = '?';
    } else if (value < 100) {
        at[0] = uint8_t('0' + value / 10);
        at[1] = uint8_t('0' + value % 10);
    } else {
        // Three or more digits keep the first two, so 123 shows as 12.
        char text[8];
        str_format(text, "%02u", {value});
        std::memcpy(at, text, 2);
    }
}

// Draws template line `line` into graphics line slot `slot` of the ring.
void page_line_draw(int line, int slot) {
    const int y = (16 * slot) % 400;
    char one[2] = {0, 0};
    for (int column = 0; column < PAGE_COLUMNS; ++column) {
        one[0] = char(page_chars(line)[column]);
        // Blanks are passed over, so this draws without erasing; the slot has to be empty
        // beforehand.
        if (one[0] == ' ' || one[0] == 0) continue;
        gtext_put_user(16 * column, y, 16, one, page_colours(line)[column]);
    }
}

void page_slot_clear(int slot) {
    const int y = (16 * slot) % 400;
    charger_set_colour(CHARGER_RMW, BLACK);
    column_box_fill(0, y, 79, y + 15);
    charger_off();
}

void start_line(int line) { display_start_line(uint16_t(((line % 400) + 400) % 400)); }

// Waits until none of `mask`'s bits is held.
void wait_release(uint16_t mask) {
    for (;;) {
        input_poll();
        vsync_wait();
        input_add_keys();
        if (!(input_bits & mask)) return;
    }
}

void list_row_draw(int i, bool highlight) {
    const CourseRecord& c = course_table[i];
    const int y = 80 + 16 * i;
    // Ranks above 8 count as no result: the name turns grey and the rank shows as a question mark.
    const bool ranked = c.best_rank <= 8;
    const uint8_t name_colour = highlight ? BLACK : ranked ? WHITE : GREY;
    char text[64];
    str_format(text, "%02u", {uint16_t(i + 1)});
    gtext_put_user(24, y, 16, text, name_colour);
    gtext_put_user(72, y, 16, c.course_name, name_colour);
    // White is kept for a record set by car 0; another car's record or a missing one is grey.
    const uint8_t lap_colour = highlight ? BLACK : (c.record_lap == NO_TIME || c.record_lap_car != 0) ? GREY : WHITE;
    gtext_put_user(296, y, 16, format_time(c.record_lap), lap_colour);
    const uint8_t total_colour = highlight                                                ? BLACK
                                 : (c.record_total == NO_TIME || c.record_total_car != 0) ? GREY
                                                                                          : WHITE;
    gtext_put_user(440, y, 16, format_time(c.record_total), total_colour);
    if (ranked)
        str_format(text, "%02u", {uint16_t(c.best_rank)});
    else
        std::memcpy(text, "?", 2);
    gtext_put_user(584, y, 16, text, highlight ? BLACK : c.best_rank == 1 ? WHITE : GREY);
}

}  // namespace

// Starts from a fresh copy of the blank page, so nothing of the previous course stays, and then
// writes values and greys over it. The lap sums are built while the lap lines are filled in.
void page_template_fill(int16_t course) {
    // The headings and the zeros on white, laid out once.
    static const auto& blank = *[] {
        static uint8_t page[PAGE_LINES][PAGE_LINE_BYTES];
        for (int line = 0; line < PAGE_LINES; ++line) {
            std::memset(page[line], ' ', PAGE_COLUMNS);
            // Copied without its closing 0, so the blanks after it remain; no text may be longer
            // than PAGE_COLUMNS.
            std::memcpy(page[line], PAGE_TEXT[line], std::strlen(PAGE_TEXT[line]));
            page[line][PAGE_COLUMNS] = 0;
            std::memset(page[line] + PAGE_COLUMNS + 1, WHITE, PAGE_COLUMNS + 1);
        }
        return &page;
    }();
    std::memcpy(PAGE_TEMPLATE, blank, sizeof PAGE_TEMPLATE);
    const CourseRecord& c = course_table[course];
    put_time(3, 2, c.record_lap, c.record_lap_car != 0);
    put_time(3, 12, c.best_lap, false);
    put_time(3, 22, c.record_total, c.record_total_car != 0);
    put_time(3, 32, c.best_total, false);

    const int laps = c.race_laps;
    uint16_t sums[4] = {0, 0, 0, 0};
    bool missing[4] = {false, false, false, false};
    bool lap_record_elsewhere = false;
    for (int k = 1; k <= 16; ++k) {
        const int line = 7 + k;
        if (k > laps) set_colour(line, 1, 2, GREY);
        // The per-lap arrays count from 1 and the splits from 0, so lap 1 reads elements 1, 1, 0
        // and 0.
        const uint16_t values[4] = {c.record_by_lap[k], c.best_by_lap[k], c.record_splits[k - 1], c.best_splits[k - 1]};
        put_time(line, 5, values[0], c.record_by_lap_car[k] != 0);
        put_time(line, 14, values[1], false);
        // A lap of the record race is white only when car 0 drove that race and no faster time for
        // the lap is on record.
        put_time(line, 23, values[2], c.record_total_car != 0 || c.record_by_lap[k] < c.record_splits[k - 1]);
        put_time(line, 32, values[3], false);
        // Laps the race does not have are printed but stay out of the sums; with 10 laps, 11 to 16
        // do not count.
        if (k > laps) continue;
        if (c.record_by_lap_car[k] != 0) lap_record_elsewhere = true;
        for (int col = 0; col < 4; ++col) {
            if (values[col] == NO_TIME) missing[col] = true;
            sums[col] = uint16_t(sums[col] + values[col]);
        }
    }
    const int sum_columns[4] = {5, 14, 23, 32};
    for (int col = 0; col < 4; ++col) {
        // The first sum turns grey as soon as one of its laps belongs to another car. A single
        // missing lap makes any of the sums show as NO_TIME.
        const bool grey = (col == 0 && lap_record_elsewhere) || (col == 2 && c.record_total_car != 0);
        put_time(24, sum_columns[col], missing[col] ? NO_TIME : sums[col], grey);
    }

    for (int j = 0; j < RANK_ROWS; ++j) {
        const int line = 28 + j;
        // Row 0 is the start and the last lap's order stands in the GOAL row: with 10 laps, rows 1
        // to 9 are in use and the labels of rows 10 to 15 turn grey.
        if (j >= laps && j != GOAL_ROW) set_colour(line, 2, 5, GREY);
        for (int n = 0; n < 8; ++n) {
            const int16_t car = c.best_ranking[j][n];
            const int column = 10 + 4 * n;
            put_number2(line, column, car < 0 ? EMPTY_SLOT : uint16_t(car_table[car & 7].car_number));
            if (car != 0) set_colour(line, column, 2, GREY);
        }
    }
}

int16_t record_list_select() {
    menu_screen_open();
    label_centred(16, "RECORD LIST", WHITE);
    gtext_put_user(0, 56, 16, "ROUND", WHITE);
    gtext_put_user(104, 56, 16, "GRANDPRIX", WHITE);
    gtext_put_user(328, 56, 16, "1LAP", WHITE);
    gtext_put_user(464, 56, 16, "TOTAL", WHITE);
    gtext_put_user(560, 56, 16, "RANK", WHITE);
    int last = -1;
    pace_reset();
    for (;;) {
        if (menu_read(1) == 1) return menu_cancelled();
        if (input_bits & game_options.cancel_mask) return menu_cancelled();
        if (input_bits & game_options.confirm_mask) return menu_confirmed(int16_t(record_cursor));
        const int was = record_cursor;
        // Adding 15 is one step up with wrap-round, 0 going to 15; adding 17 below is one step
        // down, 15 going to 0.
        if (input_bits & IN_UP) record_cursor = uint16_t((record_cursor + 15) % 16);
        if (input_bits & IN_DOWN) record_cursor = uint16_t((record_cursor + 17) % 16);
        const int cursor = record_cursor;
        menu_cursor_moved(was, cursor);
        if (cursor == last) continue;
        for (int i = 0; i < 16; ++i) {
            if (!(i == cursor || i == last || last < 0)) continue;
            charger_set_colour(CHARGER_RMW, i == cursor ? WHITE : BLACK);
            // Byte columns 3 to 76: the bar reaches under the rank's second
            // digit (dots 600-615), which is drawn dark on the cursor row.
            column_box_fill(3, 80 + 16 * i, LIST_BAR_LAST_COLUMN, 95 + 16 * i);
            charger_off();
            list_row_draw(i, i == cursor);
        }
        last = cursor;
    }
}

void record_list_show(int16_t course) {
    page_clear();
    text_fill(0, 1, 79, 23, TEXT_BLANK, ATTR_WHITE);
    ownership_lines_text(OWNERSHIP_ROW);
    char title[40];
    str_format(title, "ROUND %02u RECORD LIST", {uint16_t(course + 1)});
    text_centred(1, title, ATTR_WHITE);
    // These opaque rows hide the ring slots just above and below the 18 visible lines, where a
    // line is drawn before it scrolls in and cleared after it has scrolled out.
    text_fill(0, 2, 79, 2, TEXT_BLANK, ATTR_OPAQUE_BLACK);
    text_fill(0, 21, 79, 21, TEXT_BLANK, ATTR_OPAQUE_BLACK);
    page_template_fill(course);

    graphics_display_off();
    for (int l = 3; l <= 20; ++l) page_line_draw(page_scroll + l - 3, page_scroll + l);
    start_line(16 * page_scroll);
    graphics_display_on();
    pace_reset();

    for (;;) {
        if (input_poll()) {
            menu_cancelled();
            while (input_poll()) vsync_wait();
            break;
        }
        pace_frame_quiet(2);
        input_add_keys();
        if (input_bits & game_options.cancel_mask) {
            menu_cancelled();
            // Without waiting for the release, the list would take the same press as its own
            // cancel.
            wait_release(game_options.cancel_mask);
            break;
        }
        if (input_bits & IN_UP) {
            if (page_scroll == 0) continue;
            menu_cursor_moved(page_scroll, page_scroll - 1);
            page_scroll = uint16_t(page_scroll - 1);
            // The new line goes into the slot behind row 2, then the start moves up in steps of 4
            // dot lines: 12, 8, 4 and 0.
            page_line_draw(page_scroll, page_scroll + 3);
            for (int step = 12; step > 0; step -= 4) {
                start_line(16 * page_scroll + step);
                pace_frame_quiet(2);
            }
            start_line(16 * page_scroll);
            page_slot_clear(page_scroll + 21);
        } else if (input_bits & IN_DOWN) {
            if (page_scroll == PAGE_SCROLL_MAX) continue;
            menu_cursor_moved(page_scroll, page_scroll + 1);
            page_scroll = uint16_t(page_scroll + 1);
            page_line_draw(page_scroll + 17, page_scroll + 20);
            for (int step = 12; step > 0; step -= 4) {
                start_line(16 * page_scroll - step);
                pace_frame_quiet(2);
            }
            start_line(16 * page_scroll);
            page_slot_clear(page_scroll + 2);
        }
    }
    // The page is emptied before the start line returns to 0, so the ring's lines do not show out
    // of place.
    page_clear();
    display_start_line(0);
}
