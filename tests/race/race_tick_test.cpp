/*
 * Checks race_tick, which waits out a frame of a given number of ticks, advances the race's clocks
 * and shows or clears a mark on the text screen when a frame was late. The tests fake lateness by
 * pushing vsync_timer forward between calls, then read the mark's code and attribute from text
 * memory.
 */
#include <gtest/gtest.h>

#include "graphics/vsync.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "race/race_loop.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "text/text_layer.h"

namespace {

class RaceTick : public ::testing::Test {
protected:
    // The machine is a member, so it exists before this body starts vsync and still exists when
    // the destructor ends it. The globals outlive a test and are reset here.
    RaceTick() {
        vsync_installed = 0;
        vsync_start();
        pace_reset();
        text_clear();
    }
    ~RaceTick() override { vsync_end(); }

    static uint16_t mark_code() { return peekw(text_segment, uint16_t(23 * TEXT_COLUMNS * 2)); }
    static uint8_t mark_attr() { return peekb(text_segment, uint16_t(TEXT_ATTR_OFFSET + 23 * TEXT_COLUMNS * 2)); }

    pc98::Machine machine;
};

TEST_F(RaceTick, FramesOfTwoTicksWithoutTheMarkWhileOnTime) {
    race_tick(2);
    const int64_t first = machine.tick();
    for (int f = 0; f < 10; ++f) race_tick(2);
    EXPECT_EQ(machine.tick() - first, 20);
    // Eleven calls of two ticks, counting the one made before the measurement began.
    EXPECT_EQ(race_clock, 22u);
    EXPECT_EQ(tick_total, 22u);
    EXPECT_EQ(lag_mark_frames, 0);
    EXPECT_EQ(mark_code(), 0x20u);
}

TEST_F(RaceTick, LateFrameShowsTheMarkForTwentyEightFramesOnTime) {
    race_tick(2);
    vsync_timer = uint16_t(vsync_timer + 5);  // this frame took too long
    const uint16_t clock = race_clock;
    race_tick(2);
    EXPECT_EQ(race_clock, uint16_t(clock + 2));
    EXPECT_EQ(mark_code(), user_char_cell(0x01));
    EXPECT_EQ(mark_attr(), 0x41);
    EXPECT_EQ(lag_mark_frames, 28);

    vsync_timer = uint16_t(vsync_timer + 5);  // late again: the count starts over
    race_tick(2);
    EXPECT_EQ(lag_mark_frames, 28);
    // The late frame sets 28; 27 frames on time leave 1 with the mark still showing, and the next
    // one clears it.
    for (int f = 0; f < 27; ++f) race_tick(2);
    EXPECT_EQ(lag_mark_frames, 1);
    EXPECT_EQ(mark_code(), user_char_cell(0x01));
    race_tick(2);
    EXPECT_EQ(lag_mark_frames, 0);
    EXPECT_EQ(mark_code(), 0x20u);
    EXPECT_EQ(mark_attr(), 0xE1);
}

}  // namespace
