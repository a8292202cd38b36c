// The attract title on the built program's data: it gives back what it
// takes, stops on a released button, and hands the menu back as it was.
#include <gtest/gtest.h>

#include <tuple>

#include "course/course_map.h"
#include "files/heap.h"
#include "machine/bus.h"
#include "screen/game_exit.h"
#include "screen/pacer.h"
#include "shell/main_menu.h"
#include "support/race_machine.h"
#include "text/text_layer.h"

namespace {

std::tuple<uint16_t, uint16_t, uint16_t> heap_state() { return {heap_bottom, heap_lowest, first_free}; }

uint8_t attribute(int column, int row) { return peekb(0xA200, uint16_t((row * 80 + column) * 2)); }

class Attract : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RaceMachine::data_built()) GTEST_SKIP() << "the program with its pack is not built";
        m = std::make_unique<RaceMachine>("attract");
        m->trace_off();
        ASSERT_TRUE(m->start_up(3));
    }
    std::unique_ptr<RaceMachine> m;
};

TEST_F(Attract, EveryShowingGivesBackItsOverlayMaps) {
    // Courses 5 and 14 have overlay maps; the title visits every course
    // with a map in turn.
    const uint16_t present = course_maps_present();
    int showings = 0;
    for (uint16_t p = present; p; p &= uint16_t(p - 1)) ++showings;
    ASSERT_GE(showings, 2);
    const auto before = heap_state();
    std::vector<uint16_t> shown;
    for (int i = 0; i < 2 * showings; ++i) {
        uint16_t next = attract_course;
        while (!(present & (1u << next))) next = uint16_t((next + 1) % 16);
        shown.push_back(next);
        EXPECT_EQ(attract_title(), 0);
        EXPECT_EQ(heap_state(), before) << "after showing course " << next;
        EXPECT_EQ(attract_course, (next + 1) % 16);
    }
    // Each course with a map, in order, twice round.
    for (int i = 0; i < showings; ++i) EXPECT_EQ(shown[size_t(i)], shown[size_t(i + showings)]);
    for (int i = 1; i < showings; ++i) EXPECT_LT(shown[size_t(i - 1)], shown[size_t(i)]);
    // The text layer no longer hides the graphics.
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(attribute(40, row), 0xE1) << row;
}

TEST_F(Attract, ButtonArmsTheStopAndReleaseEndsIt) {
    const struct { uint8_t key; } cases[] = {{key_codes::Z}, {key_codes::X}, {key_codes::ESC}};
    for (const auto& c : cases) {
        const uint64_t press = uint64_t(m->machine().tick()) + 100;
        const uint64_t release = press + 40;
        m->host.keys = [&](uint64_t t) {
            return t >= press && t < release ? std::vector<uint8_t>{c.key} : std::vector<uint8_t>{};
        };
        EXPECT_EQ(attract_title(), 0);
        // Held, it goes on; let go, it ends at the next column (two ticks).
        EXPECT_GE(uint64_t(m->machine().tick()), release) << int(c.key);
        EXPECT_LE(uint64_t(m->machine().tick()), release + 4) << int(c.key);
    }
    m->host.keys = nullptr;
}

TEST_F(Attract, MenuKeepsItsCursorAndRedrawsAfterTheTitle) {
    menu_cursor = MENU_RECORD;
    // Idle for the title to begin (570 ticks), then long enough for it to
    // run to its end, then confirm.
    const uint64_t start = uint64_t(m->machine().tick());
    const uint64_t confirm = start + 600 + 27 * 16 * 2 + 60;
    bool attract_seen = false;
    m->host.keys = [&](uint64_t t) {
        if (attribute(40, 10) == 0x05) attract_seen = true;  // the black layer of the title
        return t >= confirm && t < confirm + 6 ? std::vector<uint8_t>{key_codes::Z} : std::vector<uint8_t>{};
    };
    EXPECT_EQ(main_menu(), MENU_RECORD);
    m->host.keys = nullptr;
    EXPECT_TRUE(attract_seen);
    EXPECT_EQ(attract_course, 1u);
    EXPECT_EQ(attribute(40, 10), 0xE1);
    // The highlight box of RECORD is drawn again after the title's page
    // clear: most of the label's cells show colour 7.
    const int y = 184 + 32 * MENU_RECORD;
    int white = 0;
    for (int line = y; line < y + 16; ++line)
        for (int x = 34 * 8; x < 46 * 8; ++x) {
            int colour = 0;
            for (int k = 0; k < 4; ++k)
                colour |= ((m->machine().vram().plane(0, k)[line * 80 + x / 8] >> (7 - x % 8)) & 1) << k;
            white += colour == 7;
        }
    EXPECT_GT(white, 12 * 8 * 16 / 2);
}

}  // namespace
