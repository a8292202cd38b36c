#include <gtest/gtest.h>

#include "input/input.h"
#include "panels/race_panels.h"
#include "screen/game_clocks.h"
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
    const Expect checkpoints[] = {
        {112, 0x01, 0x01, true}, {114, 0x41, 0x01, true},  {170, 0x41, 0x01, true},
        {172, 0x01, 0x21, true}, {174, 0x01, 0x21, false}, {340, 0x01, 0x21, false},
    };
    size_t next = 0;
    for (uint16_t t = 2; t <= 340; t = uint16_t(t + 2)) {
        tick_total = t;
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
        const int start = 80 - 2 * int(std::strlen(c.title));
        EXPECT_EQ(cell(start, 21), uchar(c.title[0])) << c.title;
        EXPECT_EQ(attr(start, 21), c.attribute) << c.title;
        EXPECT_EQ(cell(start - 1, 21), 0x20) << c.title;
        EXPECT_EQ(cell(58, 22), uchar('0'));
        EXPECT_EQ(cell(60, 22), uchar('7'));
        const int columns[6] = {64, 66, 70, 72, 76, 78};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(cell(columns[i], 22), uchar(c.digits[i])) << c.title << i;
        EXPECT_EQ(cell(68, 22), uchar('\''));
        EXPECT_EQ(cell(74, 22), uchar('"'));
        EXPECT_EQ(attr(78, 22), c.attribute);
    }
    race_message(MSG_FLYING_START, 3, 1234);
    EXPECT_EQ(cell(56, 22), uchar('F'));
    EXPECT_EQ(attr(56, 22), 0x01);
    EXPECT_EQ(cell(55, 22), 0x20);
    EXPECT_EQ(cell(70, 21), 0x20);  // the previous title is gone
}

TEST_F(RacePanels, NewMessageReplacesTheOldAndLivesFullFrames) {
    race_message(MSG_COURSE_RECORD, 1, 100);
    for (int i = 0; i < 100; ++i) message_tick();
    race_message(MSG_LAP_TIME, 2, 200);
    EXPECT_EQ(message_countdown, MESSAGE_FRAMES);
    EXPECT_EQ(cell(80 - 26, 21), 0x20);  // the longer old title cleared
    EXPECT_EQ(cell(64, 21), uchar('L'));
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

TEST_F(RacePanels, PanelLineShowsLapRankAndClocks) {
    panel_static();
    EXPECT_EQ(cell(2, 23), uchar('Z'));
    EXPECT_EQ(cell(18, 23), uchar('L'));
    EXPECT_EQ(cell(32, 23), uchar('R'));
    CarRecord& car = car_table[0];
    car.lap = 3;
    car.rank = 2;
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
    input_bits = IN_LEFT;
    input_monitor_update(0);
    EXPECT_EQ(attr(3, 2), 0x01);
    EXPECT_EQ(attr(1, 3), 0x41);
    EXPECT_EQ(attr(12, 4), 0x01);
    input_bits = 0;
}

}  // namespace
