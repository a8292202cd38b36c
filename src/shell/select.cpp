/*
 * Runs two pick lists, one for a course and one for a view point. Each opens its screen, moves the
 * remembered cursor onto an entry that can be chosen, then loops: read input, leave on cancel or
 * confirm, move, redraw what changed. The cursors are globals updated on every pass, so a list
 * reopens where it was left, even after a cancel. Cancel is tested before confirm, and both before
 * movement, so a confirm returns the entry settled by the pass before.
 */
#include "shell/select.h"

#include "course/course_map.h"
#include "graphics/video.h"
#include "input/input.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_options.h"
#include "screen/labels.h"
#include "screen/pacer.h"
#include "shell/menu_screen.h"
#include "text/text_layer.h"

uint16_t course_cursor = 0;
uint16_t view_cursor = 0;

namespace {

constexpr int VIEW_CODES = 9;
// Codes below this one are car numbers; this one is the control line, exempt from the opponent
// count.
constexpr int VIEW_FIX = 8;

void list_screen_open(const char* title) {
    menu_screen_open();
    label_centred(16, title, COLOUR_WHITE);
}

// Bit i stands for course i; the mask keeps the shift within 0..15.
bool in_set(uint16_t set, int course) { return (set >> (course & 15)) & 1; }

}  // namespace

int16_t course_select(int16_t mode) {
    list_screen_open("COURSE SELECT");
    uint16_t selectable = course_maps_present();
    if (mode == SELECT_FOR_REPLAY) selectable &= replay_files_present();
    // Nothing to choose: leave at once rather than search for ever.
    if (selectable == 0) return -1;
    // The remembered course may be missing from this mode's set, so step forward to the next
    // member; a non-empty set ends the search.
    int cursor = course_cursor % 16;
    while (!in_set(selectable, cursor)) cursor = (cursor + 1) % 16;
    course_cursor = uint16_t(cursor);

    // -1 matches no row, which makes the first pass draw all of them.
    int last = -1;
    pace_reset();
    for (;;) {
        if (menu_read(1) == 1) return menu_cancelled();
        if (input_bits & game_options.cancel_mask) return menu_cancelled();
        if (input_bits & game_options.confirm_mask) return menu_confirmed(int16_t(course_cursor));
        if (input_bits & IN_UP) {
            // Adding 16 keeps the remainder non-negative: from 0, -1 gives 15. With a single
            // course the search goes full circle and stops at -16, course 0 again.
            do --cursor;
            while (!in_set(selectable, (cursor + 16) % 16));
            cursor = (cursor + 16) % 16;
        }
        if (input_bits & IN_DOWN) {
            do ++cursor;
            while (!in_set(selectable, cursor % 16));
            cursor %= 16;
        }
        // Needs the old cursor, so it comes before the global is overwritten.
        menu_cursor_moved(course_cursor, cursor);
        course_cursor = uint16_t(cursor);
        if (cursor == last) continue;
        for (int i = 0; i < 16; ++i)
            if (i == cursor || i == last || last < 0)
                label_centred(int16_t(64 + 16 * i), course_table[i].course_info,
                              i == cursor             ? COLOUR_HIGHLIGHT
                              : in_set(selectable, i) ? COLOUR_WHITE
                                                      : COLOUR_GREY);
        last = cursor;
    }
}

int16_t view_point_select(int16_t opponent_count) {
    list_screen_open("VIEW POINT SELECT");
    const int n = opponent_count;
    int cursor = view_cursor % VIEW_CODES;
    // A car that does not race is never offered.
    if (cursor < VIEW_FIX && cursor > n) cursor = 0;
    view_cursor = uint16_t(cursor);
    int last = -1;
    pace_reset();
    for (;;) {
        if (menu_read(1) == 1) return menu_cancelled();
        if (input_bits & game_options.cancel_mask) return menu_cancelled();
        if (input_bits & game_options.confirm_mask) return menu_confirmed(int16_t(view_cursor));
        if (input_bits & IN_UP) {
            // Skips cars beyond n: with n = 3, up from 8 passes 7 to 4 and lands on 3.
            do cursor = (cursor + VIEW_CODES - 1) % VIEW_CODES;
            while (cursor < VIEW_FIX && cursor > n);
        }
        if (input_bits & IN_DOWN) {
            do cursor = (cursor + 1) % VIEW_CODES;
            while (cursor < VIEW_FIX && cursor > n);
        }
        menu_cursor_moved(view_cursor, cursor);
        view_cursor = uint16_t(cursor);
        if (cursor == last) continue;
        for (int i = 0; i < VIEW_CODES; ++i) {
            if (!(i == cursor || i == last || last < 0)) continue;
            if (i == VIEW_FIX)
                label_centred(84, "CONTROL LINE", i == cursor ? COLOUR_HIGHLIGHT : COLOUR_WHITE);
            else
                label_centred(int16_t(148 + 20 * i), car_table[i].car_name,
                              i == cursor ? COLOUR_HIGHLIGHT
                              : i > n     ? COLOUR_GREY
                                          : COLOUR_WHITE);
        }
        // The headings change colour only when the cursor enters or leaves the control line, or on
        // the first pass.
        if (cursor == VIEW_FIX) {
            label_at(80, 64, "FIX POINT", COLOUR_HIGHLIGHT);
            label_at(80, 128, "TRACE CAR", COLOUR_WHITE);
        } else if (last == VIEW_FIX || last < 0) {
            label_at(80, 64, "FIX POINT", COLOUR_WHITE);
            label_at(80, 128, "TRACE CAR", COLOUR_HIGHLIGHT);
        }
        last = cursor;
    }
}
