// game_main on a prepared machine with the built program (its pack) and
// the record book: what start-up changes, game_exit puts back.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/buffered_file.h"
#include "files/data_pack.h"
#include "files/heap.h"
#include "graphics/patterns.h"
#include "graphics/video.h"
#include "machine/bus.h"
#include "machine/interrupt_controller.h"
#include "records/replay.h"
#include "screen/game_exit.h"
#include "shell/game_main.h"
#include "shell/game_reset.h"
#include "shell_fixture.h"
#include "support/program_runner.h"
#include "text/text_layer.h"
#include "text/user_font.h"

namespace {

using namespace shell_test;
namespace fs = std::filesystem;

constexpr uint16_t TEXT_BYTES = 80 * 25 * 2;

struct MachineState {
    std::array<pc98::FarPtr, 256> vectors;
    uint8_t irq_mask;
    uint8_t bios_flags;
    std::vector<uint8_t> text_codes, text_attrs, user_glyphs, graphics;

    static MachineState take(pc98::Machine& m) {
        MachineState s;
        for (int n = 0; n < 256; ++n) s.vectors[size_t(n)] = m.vector(uint8_t(n));
        s.irq_mask = m.pic().mask();
        s.bios_flags = m.memory().read8(0, 0x0500);
        for (uint16_t i = 0; i < TEXT_BYTES; ++i) {
            s.text_codes.push_back(m.memory().read8(0xA000, i));
            s.text_attrs.push_back(m.memory().read8(0xA200, i));
        }
        for (int row = 0x76; row <= 0x77; ++row)
            for (int column = 0; column < 128; ++column) {
                const uint8_t* g = m.cg().user_glyph(row, column);
                s.user_glyphs.insert(s.user_glyphs.end(), g, g + pc98::CharacterGenerator::kGlyphBytes);
            }
        for (int page = 0; page < 2; ++page)
            for (int k = 0; k < 4; ++k)
                s.graphics.insert(s.graphics.end(), m.vram().plane(page, k), m.vram().plane(page, k) + 32000);
        return s;
    }
};

class StartUp : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(test_support::built_program()) || !fs::exists(test_support::built_record_book()))
            GTEST_SKIP() << "the program with its pack is not built";
    }

    // Runs game_main in a machine whose screen and user characters hold
    // something of their own; gives the exit code and what was printed.
    uint8_t run(const test_support::ScratchProgram& p, std::vector<std::string> args, std::string& printed,
                MachineState& before, MachineState& after, uint32_t ems_kb = 0) {
        pc98::DosMachineConfig config;
        config.program_path = p.program().string();
        config.ems_kb = ems_kb;
        pc98::DosMachine machine(config);
        machine.set_host(&host);
        machine.dos().console().set_sink([&](std::string_view s) { printed += s; });
        for (uint16_t i = 0; i < TEXT_BYTES; i += 2) {
            machine.memory().write8(0xA000, i, uint8_t('A' + i % 26));
            machine.memory().write8(0xA200, i, uint8_t(0x41 + (i & 0x80)));
        }
        for (int column = 0; column < 128; ++column) machine.cg().user_glyph(0x76, column)[3] = uint8_t(column);
        machine.memory().write8(0, 0x0500, 0x41);
        for (int page = 0; page < 2; ++page)
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 32000; ++i) machine.vram().plane(page, k)[i] = uint8_t(i * (k + 1) + page);
        before = MachineState::take(machine);
        // This binary runs game_main more than once: each starts as a new process.
        game_reset();

        args.insert(args.begin(), p.program().string());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        uint8_t code = 0xEE;
        try {
            game_main(int(args.size()), argv.data());
        } catch (const pc98::DosExit& e) {
            code = e.code;
        }
        after = MachineState::take(machine);
        heap_empty = heap_lowest == heap_top && first_free == 0;
        buffered = file_buffer_size != 0;
        return code;
    }

    ScriptHost host;
    bool heap_empty = false;
    bool buffered = true;
};

TEST_F(StartUp, SetsUpTheMachineAndExitPutsItBack) {
    const struct {
        std::vector<std::string> args;
        bool record_book;
        int esc_tick;
        uint32_t ems_kb;
        uint8_t code;
        const char* message;
    } cases[] = {
        {{"-l"}, true, 40, 0, 0, ""},                                            // EXIT from the main menu
        {{}, true, 400, 0, 0, ""},                                               // the same after the logos
        {{"-l"}, true, 40, 512, 0, ""},                                          // screens saved in expanded memory
        {{"-l"}, false, 40, 0, 254, "必要なファイルが見つかりません.\r\n\r\n"},  // the record book is missing
    };
    int patterns_in_menu = -1;
    for (const auto& c : cases) {
        test_support::ScratchProgram p("startup", c.record_book);
        // ESC in the main menu.
        Script(host, uint64_t(c.esc_tick)).tap({key_codes::ESC});
        int patterns = -1;
        MachineState in_menu;
        uint16_t menu_buffer = 0;
        bool menu_heap_used = false;
        host.watch = [&](uint64_t tick) {
            if (tick != uint64_t(c.esc_tick)) return;
            patterns = pattern_count;
            in_menu = MachineState::take(pc98::Machine::current());
            menu_buffer = file_buffer_size;
            menu_heap_used = heap_lowest != heap_top;
        };
        std::string printed;
        MachineState before, after;
        EXPECT_EQ(run(p, c.args, printed, before, after, c.ems_kb), c.code);
        // With expanded memory both graphics pages come back as they were.
        if (c.ems_kb) {
            EXPECT_TRUE(after.graphics == before.graphics);
        }
        host.watch = nullptr;
        // The logos give their patterns back: the game's are numbered from 0 either way.
        if (c.code == 0) {
            EXPECT_GT(patterns, 256);
            if (patterns_in_menu >= 0) {
                EXPECT_EQ(patterns, patterns_in_menu);
            }
            patterns_in_menu = patterns;
            // Up and running: retrace interrupt, CRT BIOS hook, pack
            // redirection and Ctrl-C handler in place, IRQ2 open, the game's
            // BIOS bit set, file access buffered from the heap, text rows 0
            // and 24 opaque black.
            for (int n : {0x0A, 0x18, 0x21, 0x23})
                EXPECT_FALSE(in_menu.vectors[size_t(n)].seg == before.vectors[size_t(n)].seg &&
                             in_menu.vectors[size_t(n)].off == before.vectors[size_t(n)].off)
                    << "vector " << n;
            EXPECT_EQ(in_menu.irq_mask & 0x04, 0);
            EXPECT_EQ(before.irq_mask & 0x04, 0x04);
            EXPECT_EQ(in_menu.bios_flags, before.bios_flags | 0x20);
            EXPECT_EQ(menu_buffer, FILE_BUFFER_BYTES);
            EXPECT_TRUE(menu_heap_used);
            for (int column = 0; column < 80; ++column) {
                EXPECT_EQ(in_menu.text_attrs[size_t(column * 2)], 0x05) << column;
                EXPECT_EQ(in_menu.text_attrs[size_t((24 * 80 + column) * 2)], 0x05) << column;
            }
        }
        for (int n = 0; n < 256; ++n) {
            if (n == 0x23) continue;  // Ctrl-C stays ignored; DOS restores it when the process ends
            EXPECT_EQ(after.vectors[size_t(n)].seg, before.vectors[size_t(n)].seg) << "vector " << n;
            EXPECT_EQ(after.vectors[size_t(n)].off, before.vectors[size_t(n)].off) << "vector " << n;
        }
        EXPECT_EQ(after.irq_mask, before.irq_mask);
        EXPECT_EQ(after.bios_flags, before.bios_flags);
        // The text screen as it was, but for the cells the banner and the
        // message are then printed into from the restored cursor (0, 0).
        for (uint16_t i = 0; i < TEXT_BYTES; ++i) {
            const int row = i / 160, column = i % 160 / 2;
            if (row < 5 && column < 70) continue;
            EXPECT_EQ(after.text_codes[i], before.text_codes[i]) << "row " << row << " column " << column;
            EXPECT_EQ(after.text_attrs[i], before.text_attrs[i]) << "row " << row << " column " << column;
        }
        EXPECT_TRUE(after.user_glyphs == before.user_glyphs);
        EXPECT_TRUE(heap_empty);
        EXPECT_FALSE(buffered);
        // The banner, then the message (none for EXIT).
        const std::string ending = std::string(exit_banner()) + c.message;
        ASSERT_GE(printed.size(), ending.size()) << printed;
        EXPECT_EQ(printed.substr(printed.size() - ending.size()), ending);
    }
}

TEST_F(StartUp, KeysTypedInAModeDoNotReachTheMenu) {
    test_support::ScratchProgram p("typed_keys");
    host.type_keys = true;
    Script s(host, 10);
    // RECORD: keys typed in the record list, then ESC back to the menu.
    s.tap({key_codes::DOWN}).tap({key_codes::Z}).tap({key_codes::A}).tap({key_codes::A}).tap({key_codes::ESC});
    const uint64_t back = s.end() + 10;
    s.tap({}, 20, 0).tap({key_codes::ESC});
    bool typed_in_list = false;
    bool typed_in_menu = true;
    host.watch = [&](uint64_t tick) {
        if (tick == back - 16) typed_in_list = pc98::Machine::current().keyboard().has_char();
        if (tick == back) typed_in_menu = pc98::Machine::current().keyboard().has_char();
    };
    std::string printed;
    MachineState before, after;
    EXPECT_EQ(run(p, {"-l"}, printed, before, after), 0);
    host.watch = nullptr;
    host.type_keys = false;
    EXPECT_TRUE(typed_in_list);
    EXPECT_FALSE(typed_in_menu);
}

TEST_F(StartUp, ReplayFileGoneBeforeTheLoadEndsWithFileMissing) {
    test_support::ScratchProgram p("replay_gone");
    const fs::path replay = p.dir() / "zoltvtr.000";
    std::ofstream(replay) << "ZOLTRAX";
    Script s(host, 10);
    s.tap({key_codes::DOWN}).tap({key_codes::Z}).tap({}, 20, 0).tap({key_codes::Z});  // REPLAY, course 0
    const uint64_t view_select = s.end();                                             // the file goes here
    s.tap({}, 10, 0).tap({key_codes::Z});                                             // follow the player
    host.watch = [&](uint64_t tick) {
        if (tick == view_select) fs::remove(replay);
    };
    std::string printed;
    MachineState before, after;
    EXPECT_EQ(run(p, {"-l"}, printed, before, after), 254);
    host.watch = nullptr;
    EXPECT_NE(printed.find("必要なファイルが見つかりません."), std::string::npos) << printed;
}

}  // namespace
