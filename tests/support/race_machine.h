#pragma once
// A machine brought up as the game brings it up (without logos), from the
// game's globals as a new process has them, with the built program and a
// fresh record book copied into a scratch directory as the program's own
// directory, a trace sink on the debug port, and a key host that holds keys
// by retrace tick and race frame.
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/heap.h"
#include "graphics/palette.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "host/common/key_codes.h"
#include "input/input.h"
#include "machine/debug_port.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "race/opponent.h"
#include "race/race_loop.h"
#include "records/record_book.h"
#include "records/replay.h"
#include "screen/game_options.h"
#include "shell/game_reset.h"
#include "support/scratch_dir.h"
#include "support/trace_lines.h"
#include "text/text_layer.h"
#include "text/user_font.h"

// Holds, at every retrace start, the keys that `keys` names for the tick.
class RaceKeyHost : public pc98::MachineHost {
public:
    std::function<std::vector<uint8_t>(uint64_t)> keys;

    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        machine.keyboard().release_all();
        if (keys)
            for (uint8_t k : keys(tick)) machine.keyboard().set_key(k, true);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}
};

// The keys a player who drives like the pilot would hold for car 0 now.
inline std::vector<uint8_t> pilot_keys() {
    const InputBits saved = input_bits;
    ai_drive(0, int16_t(race_state.page));
    const InputBits bits = input_bits;
    input_bits = saved;
    std::vector<uint8_t> held;
    if (bits & IN_LEFT) held.push_back(key_codes::LEFT);
    if (bits & IN_RIGHT) held.push_back(key_codes::RIGHT);
    if (bits & IN_ACCEL) held.push_back(key_codes::Z);
    if (bits & IN_BRAKE) held.push_back(key_codes::X);
    return held;
}

// One stretch of held keys, `ticks` retraces long.
struct KeyPhase {
    int ticks;
    std::vector<uint8_t> keys;
};

// Keys for the race: car 0 driven like the pilot from the race's first frame
// on (when `pilot`), and at given race frames a run of key phases (a pause,
// a quit) that starts at the first retrace that sees the frame reached.
class ScriptedPlayer {
public:
    bool pilot = true;

    void at_frame(uint32_t frame, std::vector<KeyPhase> phases) { events_.push_back({frame, std::move(phases)}); }

    std::vector<uint8_t> operator()(uint64_t tick) {
        if (next_ < events_.size() && race_frame >= events_[next_].frame) {
            if (!active_) {
                active_ = true;
                start_ = tick;
            }
            uint64_t into = tick - start_;
            for (const KeyPhase& phase : events_[next_].phases) {
                if (into < uint64_t(phase.ticks)) return phase.keys;
                into -= uint64_t(phase.ticks);
            }
            ++next_;
            active_ = false;
        }
        if (pilot && race_frame > 0) return pilot_keys();
        return {};
    }

private:
    struct Event {
        uint32_t frame;
        std::vector<KeyPhase> phases;
    };
    std::vector<Event> events_;
    size_t next_ = 0;
    bool active_ = false;
    uint64_t start_ = 0;
};

// ESC pressed and released, held `held` ticks, then ESC again to go on.
inline std::vector<KeyPhase> pause_phases(int held, int shown) {
    return {{held, {key_codes::ESC}}, {shown, {}}, {2, {key_codes::ESC}}, {2, {}}};
}
inline std::vector<KeyPhase> quit_phases() { return {{2, {key_codes::ESC}}, {2, {}}, {2, {key_codes::Q}}, {2, {}}}; }

class RaceMachine {
public:
    explicit RaceMachine(const std::string& name) : dir_("race_" + name), machine_(config(dir_.path())) {
        machine_.set_host(&host);
        machine_.debug_port().set_sink([this](std::string_view line) { trace.emplace_back(line); });
    }
    ~RaceMachine() {
        vsync_end();
        pack_remove();
    }

    static std::filesystem::path built_program() { return std::filesystem::path(ZOLTRAX_BINARY_DIR) / "zoltrax"; }
    static std::filesystem::path built_book() {
        return std::filesystem::path(ZOLTRAX_BINARY_DIR) / "data" / "zolt.dat";
    }
    static bool data_built() {
        return std::filesystem::exists(built_program()) && std::filesystem::exists(built_book());
    }

    // The start-up of the game up to the menu, logos left out. False when a
    // step fails. Without `fresh_book`, the record files already in the
    // directory are used as they are.
    bool start_up(int16_t opponent_count, bool fresh_book = true) {
        std::filesystem::copy_file(built_program(), dir_ / "zoltrax");
        if (fresh_book) std::filesystem::copy_file(built_book(), dir_ / "zolt.dat");
        game_reset();
        game_options.opponent_count = opponent_count;
        if (mem_heap_from_dos() == 0 || !file_buffer_take()) return false;
        const std::string program = (dir_ / "zoltrax").string();
        pack_install(program.c_str());
        graphics_setup();
        text_clear();
        if (!cg_load_font("wareme16.fnt") || font_bank_load("wareme16.fnt") != 0) return false;
        vsync_start();
        draw_page_select(0);
        page_clear();
        display_page_select(0);
        if (pattern_file_load("zoltmap.bft") <= 0 || pattern_file_load("zoltcar.bft") <= 0) return false;
        palette_tone = 100;
        palette_apply();
        if (record_book_load(beside_program("zolt.dat")) != 0) return false;
        return !replay_rewind().is_null();
    }

    // Frame lines of the trace without their tick, which depends on how long the start took.
    std::vector<std::string> frames_without_ticks() const {
        std::vector<std::string> out;
        for (const std::string& line : trace)
            if (test_support::is_frame_line(line)) out.push_back(test_support::without_field(line, "tick"));
        return out;
    }

    // Retrace tick of each frame line.
    std::vector<int64_t> frame_ticks() const {
        std::vector<int64_t> out;
        for (const std::string& line : trace)
            if (line.rfind("frame ", 0) == 0) out.push_back(std::stoll(line.substr(line.find(" tick=") + 6)));
        return out;
    }

    // No trace sink: the race formats nothing, as without --trace.
    void trace_off() { machine_.debug_port().set_sink(nullptr); }

    const std::filesystem::path& dir() const { return dir_.path(); }
    pc98::DosMachine& machine() { return machine_; }

    RaceKeyHost host;
    std::vector<std::string> trace;

private:
    static pc98::DosMachineConfig config(const std::filesystem::path& dir) {
        pc98::DosMachineConfig c;
        c.program_path = (dir / "zoltrax").string();
        return c;
    }

    test_support::ScratchDir dir_;
    pc98::DosMachine machine_;
};
