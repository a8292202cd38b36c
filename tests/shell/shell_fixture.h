#pragma once
// A prepared machine for the menu screens, on the game's globals as a new
// process has them: a scratch folder that is both the current directory
// (course map names) and the program's folder (replay files), a key script
// by retrace tick, the vsync clock running, and user characters whose glyphs
// light only their left half, so that a label's text colour and its box
// colour can both be read from the page.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "dos/dos_machine.h"
#include "graphics/video.h"
#include "graphics/vsync.h"
#include "host/common/key_codes.h"
#include "host/monitor/harness.h"
#include "input/input.h"
#include "machine/character_generator.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "records/record_book.h"
#include "screen/game_options.h"
#include "screen/pacer.h"
#include "shell/game_reset.h"
#include "shell/main_menu.h"
#include "shell/record_screens.h"
#include "shell/select.h"
#include "support/scratch_dir.h"

namespace shell_test {

namespace fs = std::filesystem;

// Keys held from a tick on, until the next event; also calls `watch` at
// every retrace so a test can follow a global while a screen runs.
class ScriptHost : public pc98::MachineHost {
public:
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> events;
    std::function<void(uint64_t)> watch;

    // Keys that go down are also typed into the DOS keyboard buffer, as the
    // program's own key script does.
    bool type_keys = false;

    void retrace_start(pc98::Machine& machine, uint64_t tick) override {
        static const std::vector<uint8_t> none;
        const std::vector<uint8_t>* keys = &none;
        for (const auto& e : events)
            if (e.first <= tick) keys = &e.second;
        if (type_keys) {
            Harness::hold_keys(machine, held_, *keys);
        } else {
            machine.keyboard().release_all();
            for (uint8_t k : *keys) machine.keyboard().set_key(k, true);
        }
        if (watch) watch(tick);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}

private:
    std::vector<uint8_t> held_;
};

// Builds a script of taps: each key (or chord) held for `hold` ticks, then
// nothing for `gap` ticks. Shorter than any auto-repeat delay, so one tap
// passes exactly once.
class Script {
public:
    Script(ScriptHost& host, uint64_t start) : host_(host), t_(start) { host_.events.clear(); }
    Script& tap(std::vector<uint8_t> keys, int hold = 6, int gap = 6) {
        host_.events.push_back({t_, std::move(keys)});
        t_ += uint64_t(hold);
        host_.events.push_back({t_, {}});
        t_ += uint64_t(gap);
        return *this;
    }
    Script& taps(uint8_t key, int count) {
        for (int i = 0; i < count; ++i) tap({key});
        return *this;
    }
    uint64_t end() const { return t_; }

private:
    ScriptHost& host_;
    uint64_t t_;
};

// Text and box colour of a label whose first character starts at x.
struct LabelColours {
    int text;
    int box;
    bool operator==(const LabelColours&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const LabelColours& c) {
    return os << "{text " << c.text << ", box " << c.box << "}";
}

class ShellScreen : public ::testing::Test {
protected:
    ShellScreen() : dir_("shell"), machine(config(dir_.path())) {
        machine.set_host(&host);
        for (int row = 0x76; row <= 0x77; ++row)
            for (int column = 0; column < 128; ++column) {
                uint8_t* g = machine.cg().user_glyph(row, column);
                std::memset(g, 0xFF, 16);
                std::memset(g + 16, 0x00, 16);
            }
        game_reset();
        for (int i = 0; i < COURSE_COUNT; ++i) {
            course_table[i] = CourseRecord{};
            std::snprintf(course_table[i].course_name, sizeof course_table[i].course_name, "C%d", i);
            // Names of different lengths, so each label has its own box.
            std::snprintf(course_table[i].course_info, sizeof course_table[i].course_info, "%.*s", 4 + i % 5,
                          "ROUNDXXXX");
        }
        for (int i = 0; i < CAR_COUNT; ++i) {
            car_table[i] = CarRecord{};
            std::snprintf(car_table[i].car_name, sizeof car_table[i].car_name, "CAR%d", i);
            car_table[i].car_number = int16_t(10 + i);
        }
        graphics_setup();
        vsync_start();
    }
    ~ShellScreen() override { vsync_end(); }

    void touch(const std::string& name) { std::ofstream(dir_ / name) << "x"; }
    uint64_t now() const { return uint64_t(machine.tick()) + 4; }

    int pixel(int x, int y) {
        int colour = 0;
        for (int k = 0; k < 4; ++k) colour |= ((machine.vram().plane(0, k)[y * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
        return colour;
    }
    LabelColours label_at_x(int x, int y) { return {pixel(x + 2, y + 4), pixel(x + 12, y + 4)}; }
    LabelColours label_centred_colours(int y, const char* text) {
        return label_at_x((40 - int(std::strlen(text))) * 8, y);
    }

    ScriptHost host;

private:
    static pc98::DosMachineConfig config(const fs::path& d) {
        pc98::DosMachineConfig c;
        c.program_path = (d / "zoltrax").string();
        return c;
    }

    const test_support::ScratchCurrentDir dir_;

protected:
    pc98::DosMachine machine;
};

// Colours expected of a label.
constexpr LabelColours HIGHLIGHTED{0, 7};
constexpr LabelColours WHITE_LABEL{7, 0};
constexpr LabelColours GREY_LABEL{15, 0};

}  // namespace shell_test
