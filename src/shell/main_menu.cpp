/*
 * Runs the main menu in one loop: draw the title, read the input for three ticks, move the cursor
 * and repaint only the labels that changed. race_clock doubles as the idle timer; the pacing
 * inside menu_read advances it, and a cursor key or pace_reset sets it back to 0, so ten quiet
 * seconds bring up the attract title. The cursor and the car picture outlive the call until
 * main_menu_reset.
 */
#include "shell/main_menu.h"

#include "graphics/sprites.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "records/replay.h"
#include "screen/game_clocks.h"
#include "screen/game_exit.h"
#include "screen/game_options.h"
#include "screen/labels.h"
#include "screen/pacer.h"
#include "shell/menu_screen.h"
#include "text/text_layer.h"

// Z, O, L and T side by side with one blank column between letters.
const uint16_t TITLE_GRID[TITLE_ROWS * TITLE_COLUMNS] = {
    1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0,
    1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
    0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1,
    0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0,
};

uint16_t menu_cursor = MENU_PRACTICE;

namespace {

uint16_t title_frame = 0;  // 0..31, the car picture the title grid shows next

constexpr int MENU_ITEMS = 5;
constexpr int MENU_FIRST_Y = 184;
constexpr int MENU_STEP_Y = 32;
constexpr uint16_t ATTRACT_IDLE_TICKS = 10 * TICKS_PER_SECOND;
constexpr int CAR_PATTERN_BASE = 256;

const char* const MENU_TEXT[MENU_ITEMS] = {"CHAMPIONSHIP", "PRACTICE", "REPLAY", "RECORD", "EXIT"};

}  // namespace

void main_menu_reset() {
    menu_cursor = MENU_PRACTICE;
    title_frame = 0;
}

void title_grid_draw() {
    // Every letter cell gets the same picture in one pass and the next pass shows the next one, so
    // the whole title turns together.
    const int pattern = CAR_PATTERN_BASE + title_frame;
    for (int row = 0; row < TITLE_ROWS; ++row)
        for (int column = 0; column < TITLE_COLUMNS; ++column)
            if (TITLE_GRID[row * TITLE_COLUMNS + column]) sprite_put(68 + 24 * column, 16 + 24 * row, pattern);
    title_frame = uint16_t((title_frame + 1) % 32);
}

int16_t main_menu() {
    menu_screen_open();
    // Checked once on entry, so the grey label and the skipped cursor step agree for the whole
    // visit.
    const bool replays = replay_files_present() != 0;
    const int16_t colours[MENU_ITEMS] = {COLOUR_GREY, COLOUR_WHITE, replays ? COLOUR_WHITE : COLOUR_GREY, COLOUR_WHITE,
                                         COLOUR_WHITE};
    int last = -1;
    pace_reset();
    for (;;) {
        title_grid_draw();
        if (race_clock > ATTRACT_IDLE_TICKS) {
            attract_title();
            // The attract title may have cleared the page, so the ownership lines and, through
            // last = -1, all labels are painted again.
            ownership_lines(OWNERSHIP_ROW);
            last = -1;
            pace_reset();
        }
        if (menu_read(3) == 1) return MENU_EXIT;
        if (input_bits & game_options.confirm_mask) return menu_confirmed(int16_t(menu_cursor));
        int cursor = menu_cursor;
        if (input_bits & IN_UP) {
            // Item 0 is skipped after the replay check: from 1 the steps are 0, -1 and then 4, and
            // without replays 3 goes to 2 and on to 1.
            cursor -= 1;
            if (!replays && cursor == MENU_REPLAY) cursor -= 1;
            if (cursor == 0) cursor -= 1;
            cursor = (cursor + 5) % 5;
            race_clock = 0;
        }
        if (input_bits & IN_DOWN) {
            // Going down past 4 wraps to 0, which moves on to 1.
            cursor += 1;
            if (!replays && cursor == MENU_REPLAY) cursor += 1;
            cursor %= 5;
            if (cursor == 0) cursor = 1;
            race_clock = 0;
        }
        menu_cursor_moved(menu_cursor, cursor);
        menu_cursor = uint16_t(cursor);
        if (cursor == last) continue;
        for (int i = 0; i < MENU_ITEMS; ++i)
            if (i == cursor || i == last || last < 0)
                label_centred(int16_t(MENU_FIRST_Y + MENU_STEP_Y * i), MENU_TEXT[i],
                              i == cursor ? COLOUR_HIGHLIGHT : colours[i]);
        last = cursor;
    }
}
