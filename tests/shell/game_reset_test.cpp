// game_reset puts the game's and the library's globals back as a new
// process has them: their values are taken before main() runs, and after
// anything at all has been written over them, the reset brings them back.
#include "shell/game_reset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "course/course_map.h"
#include "course/course_view.h"
#include "course/track_points.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/heap.h"
#include "graphics/font_bank.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "input/input.h"
#include "panels/race_panels.h"
#include "race/laps.h"
#include "race/race_loop.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_clocks.h"
#include "screen/game_options.h"
#include "screen/pacer.h"
#include "shell/main_menu.h"
#include "shell/record_screens.h"
#include "shell/select.h"
#include "support/race_machine.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

struct Global {
    const char* name;
    void* at;
    size_t size;
};

// Every global the game and its library export, folder by folder from the
// bottom; structures with padding field by field.
#define GLOBAL(g) \
    Global { #g, &(g), sizeof(g) }
const std::vector<Global> GLOBALS = {
    // files
    GLOBAL(file_handle),
    GLOBAL(file_buffer_size),
    GLOBAL(file_buffer),
    GLOBAL(file_base),
    GLOBAL(heap_start),
    GLOBAL(heap_bottom),
    GLOBAL(heap_lowest),
    GLOBAL(heap_top),
    GLOBAL(first_free),
    GLOBAL(pack_state.previous_handler),
    GLOBAL(pack_state.busy),
    GLOBAL(pack_state.open_member),
    GLOBAL(pack_state.member_handle),
    GLOBAL(pack_state.pack_path),
    GLOBAL(pack_state.pack_key),
    GLOBAL(pack_state.pack_buffer_size),
    // input
    GLOBAL(input_bits),
    GLOBAL(input_bits2),
    GLOBAL(fm_joystick_on),
    GLOBAL(joy_board_port),
    // graphics
    GLOBAL(font_bank),
    GLOBAL(current_palette),
    GLOBAL(palette_tone),
    GLOBAL(pattern_size),
    GLOBAL(pattern_segment),
    GLOBAL(pattern_count),
    GLOBAL(screen_geometry),
    GLOBAL(clip_rect),
    GLOBAL(screen_save_handle),
    GLOBAL(saved_pages),
    GLOBAL(vsync_count),
    GLOBAL(vsync_timer),
    GLOBAL(vsync_skip_step),
    GLOBAL(vsync_skip_acc),
    GLOBAL(vsync_installed),
    GLOBAL(vsync_retrace_hook),
    // text
    GLOBAL(text_window_area),
    GLOBAL(text_saved),
    GLOBAL(cg_save_block),
    // screen
    GLOBAL(race_clock),
    GLOBAL(tick_total),
    GLOBAL(game_options),
    GLOBAL(pace_target),
    GLOBAL(lag_mark_frames),
    GLOBAL(repeat_left),
    GLOBAL(repeat_right),
    GLOBAL(repeat_up),
    GLOBAL(repeat_down),
    // records
    GLOBAL(course_table),
    GLOBAL(car_table),
    GLOBAL(course_definitions_valid),
    GLOBAL(replay_buffer),
    GLOBAL(replay_cursor),
    GLOBAL(replay_length),
    // course
    GLOBAL(course_map),
    GLOBAL(map_rows),
    GLOBAL(screen_base_tiles),
    GLOBAL(screen_overlay_codes),
    GLOBAL(track_points),
    GLOBAL(track_point_count),
    // panels
    GLOBAL(message_countdown),
    GLOBAL(light_state),
    // race
    GLOBAL(ranking_table),
    GLOBAL(race_state),
    GLOBAL(race_course),
    GLOBAL(race_opponent_count),
    GLOBAL(race_view),
    GLOBAL(race_frame),
    // shell
    GLOBAL(menu_cursor),
    GLOBAL(attract_course),
    GLOBAL(record_cursor),
    GLOBAL(page_scroll),
    GLOBAL(course_cursor),
    GLOBAL(view_cursor),
};
#undef GLOBAL

std::vector<std::vector<uint8_t>> values() {
    std::vector<std::vector<uint8_t>> out;
    for (const Global& g : GLOBALS) {
        const auto* bytes = static_cast<const uint8_t*>(g.at);
        out.emplace_back(bytes, bytes + g.size);
    }
    return out;
}

// Taken while the program's statics are initialised, before any test runs.
const std::vector<std::vector<uint8_t>> AT_PROCESS_START = values();

void expect_as_at_process_start() {
    const std::vector<std::vector<uint8_t>> now = values();
    for (size_t i = 0; i < GLOBALS.size(); ++i) EXPECT_EQ(now[i], AT_PROCESS_START[i]) << GLOBALS[i].name;
}

TEST(GameReset, PutsBackEveryGlobalWhateverWasWrittenOverIt) {
    for (const uint8_t scribble : {uint8_t(0x00), uint8_t(0xA5), uint8_t(0xFF)}) {
        for (const Global& g : GLOBALS) std::memset(g.at, scribble, g.size);
        game_reset();
        expect_as_at_process_start();
    }
}

// What a start-up and a race leave behind is no part of the next start: the
// same race run again in the same process goes frame for frame the same.
TEST(GameReset, ASecondGameInTheProcessIsTheFirstOneAgain) {
    if (!RaceMachine::data_built()) GTEST_SKIP() << "the program with its pack is not built";
    std::vector<std::string> races[2];
    for (std::vector<std::string>& race : races) {
        RaceMachine m("game_reset");
        ASSERT_TRUE(m.start_up(3));
        ScriptedPlayer player;
        m.host.keys = std::ref(player);
        ASSERT_EQ(run_race(0, 3, RACE_LIVE, VIEW_PLAYER), 0);
        race = m.frames_without_ticks();
    }
    ASSERT_FALSE(races[0].empty());
    EXPECT_EQ(races[1], races[0]);
    game_reset();
    expect_as_at_process_start();
}

}  // namespace
