// The game's entry routine: options, the start-up in its fixed order, and
// the menu loop that hands each mode to its screens.
#include "shell/game_main.h"

#include "course/course_map.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/dos_calls.h"
#include "files/heap.h"
#include "files/result_codes.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "machine/bus.h"
#include "race/race_loop.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_exit.h"
#include "screen/game_options.h"
#include "shell/logos.h"
#include "shell/main_menu.h"
#include "shell/menu_screen.h"
#include "shell/record_screens.h"
#include "shell/select.h"
#include "sound/sound.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

// CRT mode word for text_set_mode: mask D1h, value 90h.
constexpr uint16_t START_CRT_MODE = 0xD190;
constexpr int EXTENSION_SETTLE_TICKS = 2 * TICKS_PER_SECOND;
constexpr int LOGO_GAP_TICKS = 28;

// A start-up file that cannot be loaded is reported as missing, unless its
// loader ran out of memory: then the player is told so.
int16_t load_failure(int16_t result) { return result == ERR_NO_MEMORY ? ERR_NO_MEMORY : ERR_FILE_MISSING; }

void vsync_wait_times(int n) {
    for (int i = 0; i < n; ++i) vsync_wait();
}

// Keys typed during a mode must not reach the menu.
void drain_dos_keys() {
    // DOS function 0Bh gives AL = 0 when no key waits; 08h takes a key without echo but would
    // block on an empty buffer, so the check comes first each time.
    for (;;) {
        Regs r;
        r.ax = 0x0B00;
        int86(0x21, r);
        if (r.al() == 0) return;
        r.ax = 0x0800;
        int86(0x21, r);
    }
}

// Each required step ends the program through game_exit when it fails, so a return means the
// required files are loaded.
void start_up(char* program) {
    break_ignore();
    // Only the one bit is set; the other seven bits of the byte keep their values.
    pokeb(0, BIOS_GAME_FLAGS, uint8_t(peekb(0, BIOS_GAME_FLAGS) | GAME_RUNNING_BIT));
    mem_heap_from_dos();
    if (!file_buffer_take()) game_exit(ERR_NO_MEMORY);
    pack_install(program);
    if (!text_save(1)) game_exit(ERR_NO_MEMORY);
    text_set_lines(25);
    text_set_mode(START_CRT_MODE);
    if (text_bios_caps() != 0) vsync_wait_times(EXTENSION_SETTLE_TICKS);
    screen_save_to_ems(3);
    graphics_setup();
    fkey_line_hide();
    text_clear();
    cursor_hide();
    joystick_detect(JOY_PROBE_FM);
    sound_init();
    // Hooked between sound_init and vsync_start, so the sound is set up before the tick clock
    // starts.
    vsync_retrace_hook = sound_frame;
    // The characters are saved before the font load replaces them.
    if (!cg_save()) game_exit(ERR_NO_MEMORY);
    if (!cg_load_font("wareme16.fnt")) game_exit(ERR_FILE_MISSING);
    const int16_t font = font_bank_load("wareme16.fnt");
    if (font != 0) game_exit(load_failure(font));
    vsync_start();
    // The first logo's file is required, while the library logo leaves itself out when its file is
    // missing.
    if (game_options.show_logos) {
        if (logo2p_sequence() != 0) game_exit(ERR_FILE_MISSING);
        vsync_wait_times(LOGO_GAP_TICKS);
        library_logo_sequence();
    }
    // The library logo alternates both pages, so drawing and display are brought back to page 0.
    draw_page_select(0);
    page_clear();
    display_page_select(0);
    // Patterns are numbered in load order, and main_menu takes the car pictures from the fixed
    // number 256, so the two files must keep this order.
    for (const char* name : {"zoltmap.bft", "zoltcar.bft"}) {
        const int16_t loaded = pattern_file_load(name);
        // A file that yields no pattern counts as missing too.
        if (loaded <= 0) game_exit(load_failure(loaded));
    }
    palette_tone = 100;
    palette_apply();
    palette_apply();
    if (record_book_load(beside_program(RECORD_BOOK_NAME)) != 0) game_exit(ERR_FILE_MISSING);
    course_maps_check(beside_program(RECORD_BOOK_NAME));
    if (replay_rewind().is_null()) game_exit(ERR_NO_MEMORY);
    // menu_screen_open fills rows 1 to 23 only, which leaves these two rows as black borders.
    text_fill(0, 0, 79, 0, TEXT_BLANK, ATTR_OPAQUE_BLACK);
    text_fill(0, 24, 79, 24, TEXT_BLANK, ATTR_OPAQUE_BLACK);
}

void practice_mode() {
    for (;;) {
        const int16_t course = course_select(SELECT_FOR_PRACTICE);
        if (course < 0) return;
        const int16_t result = run_race(course, game_options.opponent_count, RACE_LIVE, VIEW_PLAYER);
        if (result != 0) game_exit(result);
    }
}

// Leaving the view choice goes back to the course list, and leaving the list goes back to the
// menu. After a replay the view choice for the same course comes up again, as it does when the
// file has a bad format.
void replay_mode() {
    for (;;) {
        const int16_t course = course_select(SELECT_FOR_REPLAY);
        if (course < 0) return;
        for (;;) {
            // The replay races the cars it was recorded with.
            const int16_t opponents = replay_opponents(course, game_options.opponent_count);
            const int16_t view = view_point_select(opponents);
            if (view < 0) break;
            const int16_t loaded = replay_load(course);
            if (loaded == ERR_BAD_FORMAT) continue;
            if (loaded != 0) game_exit(loaded);
            const int16_t result = run_race(course, opponents, RACE_REPLAY, view);
            if (result != 0) game_exit(result);
        }
    }
}

void record_mode() {
    for (;;) {
        const int16_t course = record_list_select();
        if (course < 0) return;
        record_list_show(course);
    }
}

}  // namespace

int game_main(int argc, char* argv[]) {
    // The options come first because start_up reads show_logos.
    parse_options(argc, argv);
    start_up(argv[0]);
    for (;;) {
        switch (main_menu()) {
        case MENU_PRACTICE: practice_mode(); break;
        case MENU_REPLAY: replay_mode(); break;
        case MENU_RECORD: record_mode(); break;
        // game_exit does not return, so nothing falls through to the default.
        case MENU_EXIT: game_exit(0);
        default: break;
        }
        drain_dos_keys();
    }
}
