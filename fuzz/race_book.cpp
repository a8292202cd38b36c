// A short race on an arbitrary record book: the book is loaded beside the
// built program, then a practice race of 100 frames runs on one of its
// courses with every car drawn, car 0 driven as the pilot would, and is
// quit from the pause; the heap must be as it was. The courses' files are
// taken out of the program's data pack once, at the start, and served as
// plain files from then on: decoding them anew for every input would cost
// more than the race, and the pack has targets of its own.
//
// Input: the record book file, then one byte: course (low 4 bits; a course
// the book cannot race gives the first one it can), opponent count
// (bits 4..5) and bit 6: Z held from the start until the course's banner is
// cut short, which leaves out the banner and the grid list (a faster input
// that still races).
#include <cstring>
#include <fstream>
#include <vector>

#include "course/course_map.h"
#include "course/course_view.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/result_codes.h"
#include "fuzz_support.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "host/common/key_codes.h"
#include "input/input.h"
#include "machine/keyboard.h"
#include "race/laps.h"
#include "race/opponent.h"
#include "race/race_loop.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_options.h"
#include "text/str_format.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

// The lights turn green at tick 171, frame 86 of two ticks each: the race
// covers the grid, the start and 14 frames of cars on the move.
constexpr uint32_t RACE_FRAMES = 100;

// Car 0 driven as the pilot drives, from the race's first frame; once
// RACE_FRAMES have run, ESC and then Q: the pause, and the quit from it.
class RaceKeys : public pc98::MachineHost {
public:
    void reset(bool skip_banner) {
        quit_from_ = -1;
        skip_banner_ = skip_banner;
    }

    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        pc98::Keyboard& kb = machine.keyboard();
        kb.release_all();
        if (skip_banner_ && !race_state.banner_skipped) {
            kb.set_key(key_codes::Z, true);
            return;
        }
        if (race_frame >= RACE_FRAMES) {
            if (quit_from_ < 0) quit_from_ = int64_t(tick);
            const int64_t into = int64_t(tick) - quit_from_;
            if (into < 2) kb.set_key(key_codes::ESC, true);
            if (into >= 4 && into < 6) kb.set_key(key_codes::Q, true);
            return;
        }
        if (race_frame == 0) return;
        const InputBits saved = input_bits;
        ai_drive(0, int16_t(race_state.page));
        const InputBits bits = input_bits;
        input_bits = saved;
        if (bits & IN_LEFT) kb.set_key(key_codes::LEFT, true);
        if (bits & IN_RIGHT) kb.set_key(key_codes::RIGHT, true);
        if (bits & IN_ACCEL) kb.set_key(key_codes::Z, true);
        if (bits & IN_BRAKE) kb.set_key(key_codes::X, true);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}

private:
    int64_t quit_from_ = -1;
    bool skip_banner_ = false;
};

RaceKeys& keys() {
    static RaceKeys k;
    return k;
}

std::vector<uint8_t> host_file(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) __builtin_trap();
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) __builtin_trap();
    return bytes;
}

// Every course's map, overlay and position files as the pack holds them,
// put in the store under their plain names; the pack is then left out of
// every open.
void unpack_course_files() {
    struct Member {
        char name[16];
        std::vector<uint8_t> bytes;
    };
    std::vector<Member> members;
    for (int16_t k = 0; k < COURSE_COUNT; ++k) {
        std::vector<Member> names(2 + OVERLAYS_MAX);
        str_format(names[0].name, "zoltmap.%03u", {k});
        str_format(names[1].name, "zoltpos.%03u", {k});
        for (int16_t i = 0; i < OVERLAYS_MAX; ++i) str_format(names[size_t(2 + i)].name, "zoltmap%1u.%03u", {i, k});
        for (Member& m : names) {
            if (!file_ropen(m.name)) continue;
            uint8_t piece[512];
            for (uint16_t got; (got = file_read(sizeof piece, piece)) > 0;)
                m.bytes.insert(m.bytes.end(), piece, piece + got);
            if (!file_close()) __builtin_trap();
            members.push_back(std::move(m));
        }
    }
    if (members.empty()) __builtin_trap();
    pack_state.pack_path[0] = 0;
    for (const Member& m : members) fuzz_put(m.name, m.bytes.data(), m.bytes.size());
}

// The game's start-up as far as the menu, logos left out, once per process.
void setup() {
    static bool done = false;
    if (done) return;
    done = true;
    pc98::Machine& machine = fuzz_machine();
    machine.set_host(&keys());
    const std::vector<uint8_t> program = host_file(ZOLTRAX_PROGRAM);
    fuzz_put(FUZZ_PROGRAM_PATH, program.data(), program.size());
    game_options = GameOptions{};
    fuzz_fresh_heap();
    pack_install(FUZZ_PROGRAM_PATH);
    graphics_setup();
    text_clear();
    if (!cg_load_font("wareme16.fnt") || font_bank_load("wareme16.fnt") != 0) __builtin_trap();
    vsync_start();
    draw_page_select(0);
    page_clear();
    display_page_select(0);
    if (pattern_file_load("zoltmap.bft") <= 0 || pattern_file_load("zoltcar.bft") <= 0) __builtin_trap();
    palette_tone = 100;
    palette_apply();
    if (replay_rewind().is_null()) __builtin_trap();
    unpack_course_files();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    const size_t book = size < RECORD_BOOK_BYTES ? size : RECORD_BOOK_BYTES;
    const uint8_t pick = size > RECORD_BOOK_BYTES ? data[RECORD_BOOK_BYTES] : 0;
    fuzz_put(beside_program("zolt.dat"), data, book);
    if (record_book_load(beside_program("zolt.dat")) != 0) return 0;
    course_maps_check(beside_program("zolt.dat"));
    const uint16_t raceable = uint16_t(course_definitions_valid & course_maps_present());
    if (raceable == 0) return 0;
    int16_t course = int16_t(pick & 15);
    while (!(raceable & (1u << course))) course = int16_t((course + 1) % COURSE_COUNT);
    const int16_t opponents = int16_t((pick >> 4) & 3);

    const uint32_t free_before = fuzz_heap_free_paragraphs();
    const uint16_t patterns = pattern_count;
    // As before any race: the last race's banner does not count.
    race_state.banner_skipped = 0;
    keys().reset((pick & 0x40) != 0);
    const int16_t r = run_race(course, opponents, RACE_LIVE, VIEW_PLAYER);
    // A course whose overlays its maps do not hold left the list at the check.
    if (r != 0 || race_frame < RACE_FRAMES) __builtin_trap();
    if (fuzz_heap_free_paragraphs() != free_before || pattern_count != patterns) __builtin_trap();
    uint64_t outcome = fuzz_digest(&race_state, sizeof race_state);
    outcome = fuzz_digest(ranking_table, sizeof ranking_table, outcome);
    outcome = fuzz_digest(screen_base_tiles, sizeof screen_base_tiles, outcome);
    outcome = fuzz_digest(screen_overlay_codes, sizeof screen_overlay_codes, outcome);
    fuzz_expect_repeatable(data, size, outcome);
    return 0;
}
