/*
 * Checks what the race panels write to text memory: the start lights, the two message rows, the
 * lap and clock line and the input monitor. No race runs here; each test sets the shared clocks,
 * car record or input bits by hand, calls the drawing function as a frame would, and reads back
 * cells and attributes. The panels that redraw only what changed are also compared with a full
 * redraw, by copying the rows, drawing the reference over them and copying them again. The fixed
 * parts, panel_static() and input_monitor_frame(), have to be drawn before their values are
 * updated.
 */
#include <gtest/gtest.h>

#include <vector>

#include "graphics/vsync.h"
#include "input/input.h"
#include "panels/race_panels.h"
#include "screen/game_clocks.h"
#include "screen/labels.h"
#include "screen/pacer.h"
#include "support/prepared_machine.h"
#include "text/text_layer.h"

namespace {

uint16_t cell(int column, int row) { return peekw(text_segment, uint16_t((row * 80 + column) * 2)); }
uint8_t attr(int column, int row) {
    return uint8_t(peekw(text_segment, uint16_t(TEXT_ATTR_OFFSET + (row * 80 + column) * 2)));
}
uint16_t uchar(char c) { return user_char_cell(uint8_t(c)); }

class RacePanels : public PreparedMachine {
protected:
    // Spaces in attribute 0xE1 are the blank state that erased cells are compared with below.
    RacePanels() { text_fill(0, 0, 79, 24, 0x20, 0xE1); }
};

TEST_F(RacePanels, StartLightsFollowTickTotal) {
    start_lights_init();
    EXPECT_EQ(light_state, LIGHTS_WAITING);
    EXPECT_EQ(cell(36, 2), uchar(0x10));
    EXPECT_EQ(cell(42, 9), uchar(0x1F));
    // Frames advance both clocks by 2; the race clock is held at 0 up to and
    // including the frame of the go light.
    struct Expect {
        uint16_t tick;
        uint8_t top, bottom;
        bool held;
    };
    // At 57 ticks a second, 114 is two seconds and 172 is the first even tick after three (171).
    // Each change is pinned by the frame before it and the frame that shows it.
    const Expect checkpoints[] = {
        {112, 0x01, 0x01, true}, {114, 0x41, 0x01, true},  {170, 0x41, 0x01, true},
        {172, 0x01, 0x21, true}, {174, 0x01, 0x21, false}, {340, 0x01, 0x21, false},
    };
    // Moves on only when a checkpoint's tick comes up, so the count after the loop proves that
    // none was skipped.
    size_t next = 0;
    for (uint16_t t = 2; t <= 340; t = uint16_t(t + 2)) {
        tick_total = t;
        // Stands for the frame's own advance of the clock: a held clock is put back to 0, a
        // running one keeps the 2.
        race_clock = 2;
        start_lights_step();
        if (next < std::size(checkpoints) && checkpoints[next].tick == t) {
            const Expect& e = checkpoints[next++];
            EXPECT_EQ(attr(36, 2), e.top) << t;
            EXPECT_EQ(attr(43, 5), e.top) << t;
            EXPECT_EQ(attr(36, 6), e.bottom) << t;
            EXPECT_EQ(attr(43, 9), e.bottom) << t;
            EXPECT_EQ(race_clock, e.held ? 0 : 2) << t;
        }
    }
    EXPECT_EQ(next, std::size(checkpoints));
    EXPECT_EQ(cell(36, 2), uchar(0x10));
    // One frame after the last checkpoint, at six seconds (6 * 57), the lights go out and both
    // characters and attributes return to blank.
    tick_total = 342;
    start_lights_step();
    EXPECT_EQ(light_state, LIGHTS_DONE);
    for (int row = 2; row <= 9; ++row) {
        for (int column = 36; column <= 43; ++column) {
            EXPECT_EQ(cell(column, row), 0x20);
            EXPECT_EQ(attr(column, row), 0xE1);
        }
    }
}

TEST_F(RacePanels, MessageShowsTitleNumberAndTime) {
    const struct {
        int16_t type;
        const char* title;
        uint8_t attribute;
        uint16_t time;
        // Hundredths are cut off, not rounded: 3419 is 59 * 57 + 56, and 56 * 100 / 57 gives 98.
        const char* digits;  // minutes, seconds, hundredths
    } cases[] = {
        {MSG_LAP_TIME, "LAP TIME", 0xE1, 3419, "005998"},
        {MSG_FASTEST_LAP, "FASTEST LAP", 0x21, 0, "000000"},
        {MSG_BEST_LAP, "BEST LAP", 0xC1, 3420, "010000"},
        {MSG_COURSE_RECORD, "COURSE RECORD", 0x41, 56, "000098"},
        {MSG_PENALTY_STOP, "PENALTY STOP", 0x01, 57 * 61, "010100"},
    };
    for (const auto& c : cases) {
        race_message(c.type, 7, c.time);
        // Titles end at the right edge with two columns a character: the 8 letters of LAP TIME
        // start at column 64.
        const int start = 80 - 2 * int(std::strlen(c.title));
        EXPECT_EQ(cell(start, 21), uchar(c.title[0])) << c.title;
        EXPECT_EQ(attr(start, 21), c.attribute) << c.title;
        // Blank even when the title before was longer, as when BEST LAP follows FASTEST LAP.
        EXPECT_EQ(cell(start - 1, 21), 0x20) << c.title;
        EXPECT_EQ(cell(58, 22), uchar('0'));
        EXPECT_EQ(cell(60, 22), uchar('7'));
        // Pairs of digits, with the minute mark at column 68 and the second mark at 74 between
        // them.
        const int columns[6] = {64, 66, 70, 72, 76, 78};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(cell(columns[i], 22), uchar(c.digits[i])) << c.title << i;
        EXPECT_EQ(cell(68, 22), uchar('\''));
        EXPECT_EQ(cell(74, 22), uchar('"'));
        EXPECT_EQ(attr(78, 22), c.attribute);
    }
    // This message has its text on the lower row, over the columns of the number and time, and
    // leaves the title row empty.
    race_message(MSG_FLYING_START, 3, 1234);
    EXPECT_EQ(cell(56, 22), uchar('F'));
    EXPECT_EQ(attr(56, 22), 0x01);
    EXPECT_EQ(cell(55, 22), 0x20);
    EXPECT_EQ(cell(70, 21), 0x20);  // the previous title is gone
}

TEST_F(RacePanels, NewMessageReplacesTheOldAndLivesFullFrames) {
    race_message(MSG_COURSE_RECORD, 1, 100);
    // Part of the first message's life is used up, so the full count below can only come from the
    // second message.
    for (int i = 0; i < 100; ++i) message_tick();
    race_message(MSG_LAP_TIME, 2, 200);
    EXPECT_EQ(message_countdown, MESSAGE_FRAMES);
    EXPECT_EQ(cell(80 - 26, 21), 0x20);  // the longer old title cleared
    EXPECT_EQ(cell(64, 21), uchar('L'));
    // One tick short of the full life the title must still stand; the tick after the loop brings
    // the countdown to 0 and erases it.
    for (uint16_t i = 1; i < MESSAGE_FRAMES; ++i) {
        message_tick();
        ASSERT_EQ(cell(64, 21), uchar('L')) << i;
    }
    message_tick();
    EXPECT_EQ(cell(64, 21), 0x20);
    EXPECT_EQ(cell(64, 22), 0x20);
    EXPECT_EQ(attr(64, 22), 0xE1);
    EXPECT_EQ(message_countdown, 0);
}

TEST_F(RacePanels, AMessageDrawnAgainEachFrameShowsWhatDrawingItAfreshShows) {
    // The penalty stop's countdown frame after frame; now and then another
    // car's number, or a stray cell written into the message rows. The
    // first message goes over a stray cell with no message showing, which
    // stays; the next one clears it.
    auto rows = [] {
        // Attributes are collected with the characters, so a wrong colour fails the comparison
        // too.
        std::vector<uint16_t> cells;
        for (int row : {21, 22})
            for (int column = 0; column < 80; ++column) {
                cells.push_back(cell(column, row));
                cells.push_back(attr(column, row));
            }
        return cells;
    };
    // A countdown of 0 means no message is showing, so the first call has nothing old to clear.
    message_countdown = 0;
    text_put_ustr(2, 22, "X", 0x41);
    race_message(MSG_PENALTY_STOP, 5, 707);
    EXPECT_EQ(cell(2, 22), uchar('X'));
    for (uint16_t t = 700; t > 400; t = uint16_t(t - 7)) {
        // The times are multiples of 7, so the other number appears where 91 divides t: at 637,
        // 546 and 455.
        const int16_t number = t % 91 < 7 ? 2 : 5;
        // For example t = 581: (581 + 20) % 50 is 1, so an X goes to column 21 of row 22.
        if ((t + 20) % 50 < 7) text_put_ustr(t % 70, 21 + t % 2, "X", 0x41);
        race_message(MSG_PENALTY_STOP, number, t);
        // Copied before the reference is drawn, because both use the same rows. The next frame
        // then starts from the reference.
        const std::vector<uint16_t> shown = rows();
        // The reference: the rows cleared and the message drawn on them.
        message_clear();
        race_message(MSG_PENALTY_STOP, number, t);
        ASSERT_EQ(shown, rows()) << "time " << t;
    }
}

TEST_F(RacePanels, PanelLineShowsLapRankAndClocks) {
    panel_static();
    EXPECT_EQ(cell(2, 23), uchar('Z'));
    EXPECT_EQ(cell(18, 23), uchar('L'));
    EXPECT_EQ(cell(32, 23), uchar('R'));
    CarRecord& car = car_table[0];
    car.lap = 3;
    car.rank = 2;
    // lap_clock[lap - 1] is the race clock at which the current lap began, so lap 3 is timed from
    // entry 2.
    car.lap_clock[2] = 1000;
    race_clock = uint16_t(1000 + 3420 + 57 * 5 + 57);  // lap: 01'06"00
    panel_values();
    EXPECT_EQ(cell(26, 23), uchar('0'));
    EXPECT_EQ(cell(28, 23), uchar('3'));
    EXPECT_EQ(cell(42, 23), uchar('2'));
    const struct {
        int column;
        char digit;
    } lap_time[] = {{46, '0'}, {48, '1'}, {52, '0'}, {54, '6'}, {58, '0'}, {60, '0'}};
    for (const auto& d : lap_time) EXPECT_EQ(cell(d.column, 23), uchar(d.digit)) << d.column;
    EXPECT_EQ(cell(66, 23), uchar('1'));  // total 01'...
    EXPECT_EQ(attr(66, 23), 0xE1);
}

TEST_F(RacePanels, PanelValuesFrameByFrameShowWhatDrawingEveryValueShows) {
    // Values drawn only where they changed give, frame after frame, the row
    // drawing every value gives: through laps, ranks and a minute's change.
    constexpr uint16_t first = 3300, last = 3500, lap_ticks = 60;
    CarRecord& car = car_table[0];
    car.lap_clock[0] = 0;
    // Lap 2 starts at 3360 and lap 3 at 3420, the very tick at which the total clock passes its
    // first minute.
    for (int i = 1; i <= LAPS_MAX; ++i) car.lap_clock[i] = uint16_t(first + lap_ticks * i);
    auto frame = [&car](uint16_t t) {
        race_clock = t;
        car.lap = uint16_t(1 + (t - first) / lap_ticks);
        // Ranks run from 1 to 4 and change every 34 ticks, so mostly on other frames than the laps
        // do.
        car.rank = int16_t(1 + t / 34 % 4);
    };
    auto row = [] {
        std::vector<uint16_t> cells;
        for (int column = 0; column < 80; ++column) cells.push_back(cell(column, 23));
        return cells;
    };
    // The reference: every value drawn, as a panel that draws them all.
    auto draw_all = [&car] {
        // Draws the digits only; the marks at x + 4 and x + 10 stay as they are on the row.
        auto time = [](int x, uint16_t t) {
            const uint16_t rest = uint16_t(t % TICKS_PER_MINUTE);
            text_put_unum(x, 23, uint16_t(t / TICKS_PER_MINUTE), 2, ATTR_WHITE);
            text_put_unum(x + 6, 23, uint16_t(rest / TICKS_PER_SECOND), 2, ATTR_WHITE);
            text_put_unum(x + 12, 23, uint16_t(rest % TICKS_PER_SECOND * 100 / TICKS_PER_SECOND), 2, ATTR_WHITE);
        };
        text_put_unum(26, 23, car.lap, 2, ATTR_WHITE);
        text_put_uchar(42, 23, uint16_t('0' + car.rank), ATTR_WHITE);
        time(46, uint16_t(race_clock - car.lap_clock[car.lap - 1]));
        time(64, race_clock);
    };
    panel_static();
    for (uint16_t t = first; t < last; t = uint16_t(t + 2)) {
        frame(t);
        panel_values();
        const std::vector<uint16_t> shown = row();
        draw_all();
        // Stopping at the first difference means that each later frame starts from a row on which
        // both ways of drawing agree.
        ASSERT_EQ(shown, row()) << "race clock " << t;
    }
}

TEST_F(RacePanels, PanelValuesLeaveUnchangedDigitsAlone) {
    panel_static();
    car_table[0].lap = 2;
    car_table[0].lap_clock[1] = 0;
    race_clock = 100;
    panel_values();
    const uint16_t lap_digit = uint16_t((23 * 80 + 28) * 2);
    // Written straight into text memory, unknown to the panel, so the X survives only if this
    // digit is not drawn again.
    pokew(text_segment, lap_digit, uchar('X'));
    race_clock = 102;
    panel_values();
    EXPECT_EQ(cell(28, 23), uchar('X'));  // the lap did not change: not drawn again
    // 102 % 57 is 45, which gives 78 hundredths; at 100 it was 75, so the last digit goes from 5
    // to 8.
    const int hundredths = 102 % TICKS_PER_SECOND * 100 / TICKS_PER_SECOND;
    EXPECT_EQ(cell(60, 23), uchar(char('0' + hundredths % 10)));  // the lap time's hundredths did
    // Drawing the fixed part again makes the next update draw unchanged values too, which replaces
    // the X.
    panel_static();
    panel_values();
    EXPECT_EQ(cell(28, 23), uchar('2'));
}

TEST_F(RacePanels, InputMonitorLightsChangedBits) {
    input_monitor_frame();
    car_table[0].target = 42;
    input_bits = IN_UP | IN_ACCEL;
    input_monitor_update(0);
    EXPECT_EQ(attr(3, 2), 0x41);
    EXPECT_EQ(attr(4, 2), 0x41);
    EXPECT_EQ(attr(10, 3), 0x41);
    EXPECT_EQ(attr(12, 4), 0x41);
    EXPECT_EQ(attr(7, 3), 0x01);
    EXPECT_EQ(attr(1, 3), 0x01);
    EXPECT_EQ(cell(7, 2), uchar('0'));
    EXPECT_EQ(cell(9, 2), uchar('4'));
    EXPECT_EQ(cell(11, 2), uchar('2'));
    // Up and accelerate are let go as left is pressed, so one update has to put lights out as well
    // as light one.
    input_bits = IN_LEFT;
    input_monitor_update(0);
    EXPECT_EQ(attr(3, 2), 0x01);
    EXPECT_EQ(attr(1, 3), 0x41);
    EXPECT_EQ(attr(12, 4), 0x01);
    // The bits are global and outlive this test, so they are cleared for whatever runs next.
    input_bits = 0;
}

}  // namespace
