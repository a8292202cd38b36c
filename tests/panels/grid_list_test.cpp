/*
 * Plays the starting grid list and the round banner on a prepared machine while a key goes down at
 * a chosen retrace, then checks text memory, elapsed ticks, the return value and the palette tone.
 * The fixture blanks the text screen and puts two cars on course 3. A small machine host presses
 * the key from inside the retrace callback, because the calls under test do not return until they
 * finish or are cut short. The host is attached just before such a call and detached right after
 * it.
 */
#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "host/common/key_codes.h"
#include "machine/keyboard.h"
#include "panels/race_panels.h"
#include "support/prepared_machine.h"
#include "text/text_layer.h"

namespace {

// Two bytes a cell and 80 cells a row: column 40 of row 14 lies at (14 * 80 + 40) * 2 = 2320.
uint16_t cell(int column, int row) { return peekw(text_segment, uint16_t((row * 80 + column) * 2)); }
uint8_t attr(int column, int row) {
    return uint8_t(peekw(text_segment, uint16_t(TEXT_ATTR_OFFSET + (row * 80 + column) * 2)));
}
uint16_t uchar(uint8_t c) { return user_char_cell(c); }

// Holds a key from a given retrace on.
class KeyAtTick : public pc98::MachineHost {
public:
    KeyAtTick(int64_t tick, uint8_t scan) : tick_(tick), scan_(scan) {}
    void retrace_start(pc98::Machine& m, uint64_t tick) override {
        // Set again on each retrace from `tick_` on, so the key stays down until a test releases
        // it.
        if (int64_t(tick) >= tick_) m.keyboard().set_key(scan_, true);
    }
    // Returns at once, so the test does not wait for real time.
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}

private:
    int64_t tick_;
    uint8_t scan_;
};

class GridList : public PreparedMachine {
protected:
    GridList() {
        text_fill(0, 0, 79, 24, 0x20, 0xE1);
        CourseRecord& c = course_table[3];
        // Indexed by car, with positions counted from 1; 0 leaves a car off the grid.
        c.start_slot[0] = 2;  // the player on the second position
        c.start_slot[1] = 1;
        std::strcpy(car_table[1].car_name, "AB");
        std::strcpy(car_table[1].car_team, "CD");
        car_table[1].car_number = 12;
    }

    // Runs the list with `scan` held from `lines` lines after its start.
    void run(int lines, uint8_t scan) {
        // Starting just outside a retrace gives the runs the same phase, so their tick counts can
        // be checked exactly.
        machine.idle();
        while (machine.in_retrace()) machine.idle();
        const int64_t start = machine.tick();
        KeyAtTick host(start + 4 * lines, scan);
        machine.set_host(&host);
        grid_list(3);
        // The host is a local of this call and must be detached before it goes out of scope.
        machine.set_host(nullptr);
        elapsed = machine.tick() - start;
    }

    int64_t elapsed = 0;
};

TEST_F(GridList, EachLineSlidesInOverFourTicks) {
    // The key would go down 4000 ticks in, long after the list has ended by itself at 4 * 63 =
    // 252.
    run(1000, key_codes::UP);
    // Five lines per grid position, 23 more to scroll the list off.
    EXPECT_EQ(elapsed, 4 * (8 * 5 + 23));
    for (int row = 1; row <= 23; ++row) EXPECT_EQ(cell(30, row), 0x20) << row;
}

TEST_F(GridList, KeyStopsTheListWithTheLinesShownSoFar) {
    const struct { uint8_t scan; } keys[] = {{key_codes::UP}, {key_codes::Z}, {key_codes::ESC}};
    for (const auto& k : keys) {
        text_fill(0, 0, 79, 24, 0x20, 0xE1);
        // A key still held from the case before would stop this list too early.
        machine.keyboard().release_all();
        run(10, k.scan);  // two grid positions
        // One tick is allowed beyond the ten lines for the key to be noticed.
        EXPECT_LE(elapsed, 4 * 10 + 1);
        // Position 1 (car 1, column 30) is five rows above position 2 (car 0, column 4).
        EXPECT_EQ(cell(40, 14), uchar('A'));
        EXPECT_EQ(attr(40, 14), 0x21);
        EXPECT_EQ(cell(34, 14), uchar('1'));
        EXPECT_EQ(cell(36, 14), uchar('2'));
        EXPECT_EQ(cell(40, 15), uchar('C'));
        EXPECT_EQ(cell(30, 15), uchar(0x02));
        EXPECT_EQ(cell(32, 15), uchar(0x03));
        EXPECT_EQ(cell(30, 16), uchar(0x04));
        EXPECT_EQ(cell(74, 16), uchar(0x05));
        EXPECT_EQ(cell(76, 16), 0x20);
        EXPECT_EQ(cell(4, 21), uchar(0x04));
        EXPECT_EQ(attr(4, 21), 0x41);  // the player's car
        EXPECT_EQ(cell(0, 22), 0x20);
    }
}

TEST_F(GridList, EmptyPositionStillDrawsItsBox) {
    course_table[3].start_slot[1] = 0;  // position 1 empty
    // After five lines only position 1 has come in, and it stands five rows lower than after ten:
    // the name row is 19, not 14.
    run(5, key_codes::UP);
    EXPECT_EQ(cell(40, 19), 0x20);
    EXPECT_EQ(cell(30, 20), uchar(0x02));
    EXPECT_EQ(attr(30, 20), 0x01);
    EXPECT_EQ(cell(30, 21), uchar(0x04));
    EXPECT_EQ(attr(52, 21), 0x01);
}

class RoundBanner : public GridList {
protected:
    // Unlike run(), `after` counts ticks rather than lines, and the start is not lined up with a
    // retrace.
    int16_t banner(int64_t after, uint8_t scan) {
        const int64_t start = machine.tick();
        KeyAtTick host(start + after, scan);
        machine.set_host(&host);
        const int16_t r = round_banner(3);
        machine.set_host(nullptr);
        return r;
    }
};

TEST_F(RoundBanner, ButtonsAndEscCutItShortArrowsDoNot) {
    palette_tone = TONE_WHITE;
    EXPECT_EQ(banner(30, key_codes::UP), 0);
    const struct {
        uint8_t scan;
        int64_t after;
    } cuts[] = {{key_codes::Z, 10}, {key_codes::ESC, 10}, {key_codes::Z, 57 + 40}};
    for (const auto& c : cuts) {
        machine.keyboard().release_all();
        // Set away from white first, so the check below shows that a banner cut short still leaves
        // the white tone behind.
        palette_tone = TONE_NORMAL;
        EXPECT_EQ(banner(c.after, c.scan), 1) << int(c.scan) << " " << c.after;
        EXPECT_EQ(palette_tone, TONE_WHITE);
    }
}

}  // namespace
