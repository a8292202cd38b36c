/*
 * Checks that frames are held to a fixed number of vertical-sync ticks and that a late frame puts
 * a mark in the text layer. Tests drive the pacer on the machine's clock and fake lateness or a
 * counter wrap by changing vsync_timer directly. The wrap test also runs in real time, with a host
 * that sleeps.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "dos/dos_machine.h"
#include "graphics/vsync.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "screen/game_clocks.h"
#include "screen/pacer.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"

namespace {

class PaceFrame : public ::testing::Test {
protected:
    PaceFrame() {
        game_reset();
        vsync_start();
        pace_reset();
        text_clear();
    }
    // Runs before the machine member is destroyed, so vsync_end still has a machine to work on.
    ~PaceFrame() override { vsync_end(); }

    // The mark sits in the first column of row 23.
    static uint16_t mark_code() { return peekw(text_segment, uint16_t(23 * TEXT_COLUMNS * 2)); }
    static uint8_t mark_attr() { return peekb(text_segment, uint16_t(TEXT_ATTR_OFFSET + 23 * TEXT_COLUMNS * 2)); }

    pc98::DosMachine machine;
};

TEST_F(PaceFrame, FramesOfTwoTicksWithoutTheMarkWhileOnTime) {
    pace_frame(2);
    // Measured after the first frame, which only sets the beat. The ten that follow take 20 ticks,
    // while the clocks count all eleven frames and reach 22.
    const int64_t first = machine.tick();
    for (int f = 0; f < 10; ++f) pace_frame(2);
    EXPECT_EQ(machine.tick() - first, 20);
    EXPECT_EQ(race_clock, 22u);
    EXPECT_EQ(tick_total, 22u);
    EXPECT_EQ(lag_mark_frames, 0);
    EXPECT_EQ(mark_code(), 0x20u);
}

TEST_F(PaceFrame, LateFrameShowsTheMarkForTwentyEightFramesOnTime) {
    pace_frame(2);
    vsync_timer = uint16_t(vsync_timer + 5);  // this frame took too long
    const uint16_t clock = race_clock;
    pace_frame(2);
    // The clock advances by the frame's nominal two ticks, however late the frame was.
    EXPECT_EQ(race_clock, uint16_t(clock + 2));
    EXPECT_EQ(mark_code(), user_char_cell(0x01));
    EXPECT_EQ(mark_attr(), 0x41);
    EXPECT_EQ(lag_mark_frames, 28);

    vsync_timer = uint16_t(vsync_timer + 5);  // late again: the count starts over
    pace_frame(2);
    EXPECT_EQ(lag_mark_frames, 28);
    // After 27 frames on time the count is down from 28 to 1 and the mark still shows; the next
    // frame clears it and restores the attribute.
    for (int f = 0; f < 27; ++f) pace_frame(2);
    EXPECT_EQ(lag_mark_frames, 1);
    EXPECT_EQ(mark_code(), user_char_cell(0x01));
    pace_frame(2);
    EXPECT_EQ(lag_mark_frames, 0);
    EXPECT_EQ(mark_code(), 0x20u);
    EXPECT_EQ(mark_attr(), 0xE1);
}

// Holds no keys; waits for real time as the window does.
class SleepingHost : public pc98::MachineHost {
public:
    void retrace_start(pc98::Machine&, uint64_t) override {}
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point when) override {
        std::this_thread::sleep_until(when);
    }
};

// Frames paced across the wrap of the 16-bit tick counter keep their beat:
// each waits its two ticks, on the virtual clock and on the real one.
TEST(PacerWrap, FramesKeepTheirBeatAcrossTheWrapOfTheTickCounter) {
    const struct {
        const char* name;
        void (*frame)(uint16_t);
    } pacers[] = {{"pace_frame_quiet", pace_frame_quiet}, {"pace_frame", pace_frame}};
    for (bool real_time : {false, true}) {
        for (const auto& p : pacers) {
            pc98::DosMachineConfig config;
            config.real_time = real_time;
            pc98::DosMachine machine(config);
            SleepingHost host;
            machine.set_host(&host);
            game_reset();
            vsync_start();
            // Starts the measurement right on a tick, so that no part of one is left over.
            vsync_wait();
            // Ten ticks before the 16-bit counter wraps. The first frame is already due and does
            // not wait, so ten frames take 9 * 2 = 18 ticks. The timer ends at 65526 + 18 - 65536
            // = 8, and the target, moved on by 20, at 10.
            vsync_timer = 65526;
            pace_target = 65526;
            const int64_t start = machine.tick();
            for (int i = 0; i < 10; ++i) p.frame(2);
            EXPECT_EQ(machine.tick() - start, 18) << p.name << (real_time ? " on the real clock" : "");
            EXPECT_EQ(vsync_timer, 8u) << p.name;
            EXPECT_EQ(pace_target, 10u) << p.name;
            vsync_end();
        }
    }
}

}  // namespace
