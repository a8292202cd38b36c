#include "race/race_loop.h"
#include "race/race_sound.h"
#include "race/race_view.h"

#include "course/course_map.h"
#include "course/course_view.h"
#include "course/track_points.h"
#include "files/result_codes.h"
#include "graphics/palette.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "machine/bus.h"
#include "panels/race_panels.h"
#include "race/car_motion.h"
#include "race/control_word.h"
#include "race/laps.h"
#include "race/opponent.h"
#include "race/race_trace.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_exit.h"
#include "screen/game_options.h"
#include "screen/labels.h"
#include "screen/pacer.h"
#include "sound/sound.h"
#include "text/text_layer.h"

RaceState race_state;
int16_t race_course = 0;
int16_t race_opponent_count = 0;
int16_t race_view = 0;
uint32_t race_frame = 0;

namespace {

constexpr uint8_t ATTR_PAUSE = 0xA1;
// The race goes on for this many frames after the player's last lap.
constexpr int16_t FINISH_FRAMES = 57;
constexpr int16_t PAUSE_ROW = 13;
const char PAUSE_TEXT[] = "PAUSE (ESC:CONTINUE Q:QUIT)";

enum class PauseEnd { Resume, Quit };

// Frames the race still runs after the player's finish; set at the start.
int16_t finish_countdown_frames = 0;

// 1 when the finish countdown has run out; counts it down in either case.
int16_t finish_countdown() {
    const int16_t done = finish_countdown_frames == 0 ? 1 : 0;
    --finish_countdown_frames;
    return done;
}

int16_t save_record_book() { return record_book_save(beside_program(RECORD_BOOK_NAME)); }

int16_t race_return(int16_t result) {
    race_trace_end(result);
    return result;
}

// The ranking table's START row, from the grid slots of all eight cars.
void reset_ranking_table(int16_t course) {
    for (auto& row : ranking_table)
        for (int16_t& entry : row) entry = -1;
    for (int16_t k = 0; k < CAR_COUNT; ++k) {
        const int16_t s = course_table[course].start_slot[k];
        if (s >= 1 && s <= CAR_COUNT) ranking_table[RANK_ROW_START][s - 1] = k;
    }
}

// Before the start: the grid list over a black bottom row, then page 0 again on both pages.
void show_grid_list(int16_t course) {
    display_page_select(1);
    draw_page_select(1);
    const int32_t centre = absolute_y(race_state.view_wraps[0], race_state.view_y[0]);
    charger_set_colour(CHARGER_RMW, 0);
    for (int16_t i = HALF_SCREEN - 16; i < HALF_SCREEN; ++i) {
        const int16_t line = screen_line(centre + i);
        column_box_fill(0, line, 79, line);
    }
    charger_off();
    text_fill(0, 24, 79, 24, 0x20, ATTR_WHITE);
    grid_list(course);
    text_fill(0, 1, 79, 23, 0x20, ATTR_WHITE);
    text_fill(0, 24, 79, 24, 0x20, ATTR_OPAQUE_BLACK);
    display_page_select(0);
    draw_page_select(0);
    page_copy_from_other(1);
    draw_page_select(0);
}

void start_sequence(int16_t course, int16_t opponent_count, int16_t view) {
    reset_ranking_table(course);
    for (int16_t k = 0; k <= opponent_count; ++k) init_car(k, course);

    const int16_t start_y = view >= VIEW_CONTROL_LINE ? course_table[course].line_y : car_table[view].y[0];
    race_state.view_y[0] = race_state.view_y[1] = start_y;
    race_state.view_wraps[0] = race_state.view_wraps[1] = int16_t(car_table[0].wraps[0]);

    draw_screen(course, race_state.view_y[0]);
    for (int16_t k = 0; k <= opponent_count; ++k) {
        CarRecord& car = car_table[k];
        const int16_t dy = wrap_dy(car.y[0], race_state.view_y[0]);
        if ((dy < 0 ? -dy : dy) < HALF_SCREEN) {
            draw_car_sprite(k, 0, relative_wraps(car.y[0], race_state.view_wraps[0], race_state.view_y[0]));
            car.drawn[0] = car.drawn[1] = 1;
        } else {
            car.drawn[0] = car.drawn[1] = 0;
        }
    }
    page_copy_from_other(1);
    draw_page_select(0);
    display_start_line(uint16_t(camera_start_line(race_state.view_wraps[0], race_state.view_y[0])));

    vsync_wait();
    graphics_display_on();
    fade_in_from_white(2);

    if (!race_state.banner_skipped) show_grid_list(course);
    sound_tune_stop();

    panel_static();
    start_lights_init();
    finish_countdown_frames = FINISH_FRAMES;
    if (game_options.input_monitor) input_monitor_frame();
    pace_reset();
}

// SHIFT with ESC leaves the program; a live race keeps its records first.
[[noreturn]] void leave_program(int16_t live) {
    sound_silence();
    if (live) {
        draw_page_select(0);
        page_clear();
        display_page_select(0);
        text_clear();
        save_record_book();
    }
    game_exit(0);
}

PauseEnd run_pause(int16_t live) {
    // The next frame after the pause brings the engine back.
    sound_silence();
    const uint16_t saved_timer = vsync_timer;
    vsync_wait();
    input_add_keys();
    if (input_bits & IN_SHIFT) leave_program(live);
    while (input_poll()) machine_idle();
    text_centred(PAUSE_ROW, PAUSE_TEXT, ATTR_PAUSE);
    for (;;) {
        if (input_poll()) {
            while (input_poll()) machine_idle();
            text_fill(0, PAUSE_ROW, 79, PAUSE_ROW, 0x20, ATTR_WHITE);
            // The pause does not count as time: the next frame is not late.
            vsync_timer = saved_timer;
            return PauseEnd::Resume;
        }
        vsync_wait();
        input_add_keys();
        if (input_bits & IN_QUIT) {
            do {
                input_poll();
                vsync_wait();
                input_add_keys();
            } while (input_bits & IN_QUIT);
            return PauseEnd::Quit;
        }
    }
}

int16_t clean_up() {
    fade_out_to_white(3);
    text_fill(0, 1, 79, 23, 0x20, ATTR_WHITE);
    draw_page_select(0);
    page_clear();
    display_start_line(0);
    display_page_select(0);
    palette_tone = TONE_NORMAL;
    palette_apply();
    palette_apply();
    return 0;
}

int16_t quit_race(int16_t course, int16_t live) {
    sound_silence();
    if (live && save_record_book() != 0) return ERR_RACE_FAILED;
    release_overlay_maps(course);
    start_lights_clear();
    message_clear();
    text_fill(0, PAUSE_ROW, 79, PAUSE_ROW, 0x20, ATTR_WHITE);
    return clean_up();
}

int16_t finish_race(int16_t course, int16_t opponent_count, int16_t live) {
    sound_silence();
    if (live) {
        finish_bookkeeping(course, opponent_count);
        if (replay_save(course, opponent_count) != 0) return ERR_RACE_FAILED;
        if (save_record_book() != 0) return ERR_RACE_FAILED;
    }
    message_clear();
    release_overlay_maps(course);
    return clean_up();
}

// Cars that crossed the loop seam on page d go on at its other side.
void wrap_cars(int16_t opponent_count, int16_t d) {
    const int16_t height = int16_t(map_height());
    for (int16_t k = 0; k <= opponent_count; ++k) {
        CarRecord& car = car_table[k];
        if (car.y[d] < 0) {
            car.wraps[d] -= 1;
            car.y[d] = wrap_y(car.y[d]);
        }
        if (car.y[d] >= height) {
            car.wraps[d] += 1;
            car.y[d] = wrap_y(car.y[d]);
        }
    }
}

enum class FrameEnd { Next, Finish };

// One frame after the pause check, with e the page shown and d the page
// drawn: pace, show e, draw the panels and the new map row on d, move every
// car and record the player's byte, then follow the camera and draw the cars
// on d. Finish once the countdown after the player's last lap has run out.
FrameEnd race_frame_steps(int16_t course, int16_t opponent_count, int16_t live, int16_t view) {
    RaceState& rs = race_state;
    const int16_t e = int16_t(rs.page);
    const int16_t d = int16_t(1 - e);

    pace_frame(2);
    display_start_line(uint16_t(camera_start_line(rs.view_wraps[e], rs.view_y[e])));
    display_page_select(e);
    message_tick();
    draw_page_select(d);
    rs.page = uint16_t(d);
    erase_cars(d);
    if (rs.scroll_dir != 0) {
        const int16_t y = int16_t(rs.view_y[e] + EDGE_ROW * rs.scroll_dir);
        draw_row(course, rs.view_wraps[e], y, &course_map[(wrap_y(y) / TILE_SIZE) * MAP_COLUMNS]);
    }
    input_add_keys();
    start_lights_step();
    // Each car's sight once: no step from here to its move moves it.
    TrackSight sights[CAR_COUNT];
    for (int16_t k = 0; k <= opponent_count; ++k) sights[k] = track_sight(car_table[k], d);
    if (!rs.finished) update_ranks_seen(opponent_count, d, sights);
    panel_values();

    rs.view_wraps[d] = rs.view_wraps[e];
    for (int16_t k = 0; k <= opponent_count; ++k) car_table[k].wraps[d] = car_table[k].wraps[e];
    advance_targets_seen(opponent_count, d, sights);
    rs.view_y[d] = rs.view_y[e];
    if (view >= VIEW_CONTROL_LINE) manual_camera(d);

    input_bits = InputBits(input_bits & ~LAP_EVENT_BITS);
    race_sound_before(opponent_count);
    if (car_table[0].flying_start) penalty_stop(0);
    if (live) {
        if (rs.finished) ai_drive_seen(0, sights[0]);
        update_car(course, 0, rs.fastest_lap, RACE_LIVE, d);
        rs.player_control = input_bits;
    } else {
        replay_get_frame();
        update_car(course, 0, rs.fastest_lap, RACE_REPLAY, d);
    }
    race_sound_controls(0, input_bits);
    if (game_options.input_monitor && (view == 0 || view > opponent_count)) input_monitor_update(0);
    for (int16_t k = 1; k <= opponent_count; ++k) {
        ai_drive_seen(k, sights[k]);
        if (car_table[k].flying_start) penalty_stop(k);
        update_car(course, k, rs.fastest_lap, live, d);
        race_sound_controls(k, input_bits);
        if (game_options.input_monitor && view == k) input_monitor_update(k);
    }
    race_sound_frame(course, opponent_count, view, d);
    if (live) {
        input_bits = InputBits(rs.player_control | (input_bits & LAP_EVENT_BITS));
        replay_put_frame();
    }
    if (car_table[0].lap > course_table[course].race_laps) {
        rs.finished = 1;
        if (finish_countdown()) return FrameEnd::Finish;
    }
    wrap_cars(opponent_count, d);
    if (!rs.finished && view < VIEW_CONTROL_LINE) follow_camera(d);
    scroll_rows(d);
    draw_cars(d);
    return FrameEnd::Next;
}

}  // namespace

void race_loop_reset() {
    race_state = RaceState{};
    race_course = 0;
    race_opponent_count = 0;
    race_view = 0;
    race_frame = 0;
    finish_countdown_frames = 0;
}

int16_t run_race(int16_t course, int16_t opponent_count, int16_t live, int16_t view) {
    // A car that does not race cannot be followed: such a view follows the player.
    if (view > opponent_count && view < VIEW_CONTROL_LINE) view = 0;
    race_course = course;
    race_opponent_count = opponent_count;
    race_view = view;
    race_frame = 0;
    race_trace_start(course, opponent_count, live, view);
    sound_tune_stop();

    RaceState& rs = race_state;
    rs.fastest_lap = NO_TIME;
    rs.finished = 0;
    rs.scroll_dir = 0;
    rs.page = 0;
    fade_out_to_white(2);
    text_fill(0, 1, 79, 23, 0x20, ATTR_WHITE);
    replay_rewind();
    if (load_course_map(course) != 0) return race_return(ERR_FILE_MISSING);
    if (load_track_points(course) != 0) return race_return(ERR_RACE_FAILED);
    sound_tune_start(TUNE_GRID);
    rs.banner_skipped = uint16_t(round_banner(course));
    graphics_display_off();
    start_sequence(course, opponent_count, view);

    for (;;) {
        if (input_poll()) {
            if (run_pause(live) == PauseEnd::Quit) return race_return(quit_race(course, live));
        }
        if (race_frame_steps(course, opponent_count, live, view) == FrameEnd::Finish)
            return race_return(finish_race(course, opponent_count, live));
        race_trace_frame(race_frame, opponent_count, int16_t(rs.page));
        ++race_frame;
    }
}
