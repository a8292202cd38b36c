/*
 * Steps the emulated machine from retrace to retrace and checks the wait, the counters and the
 * hooks on vectors 0Ah and 18h. vsync_start installs the hooks and zeroes the counters, the
 * retraces then advance them, and vsync_end puts the old vectors and interrupt mask back. Tests
 * that start the clock also end it.
 */
#include "graphics_fixture.h"
#include "machine/interrupt_controller.h"

using VsyncTest = GraphicsTest;

namespace {
// Goes by the machine's tick, which moves by one at each retrace, rather than by the number of
// idle calls.
void run_retraces(pc98::Machine& m, int64_t n) {
    const int64_t end = m.tick() + n;
    while (m.tick() < end) m.idle();
}

uint32_t retrace_hook_calls = 0;
void count_retrace_hook() { ++retrace_hook_calls; }
}  // namespace

TEST_F(VsyncTest, WaitBeforeStartReturnsAtTheNextRetraceStart) {
    for (int i = 0; i < 3; ++i) {
        const int64_t before = machine.tick();
        vsync_wait();
        EXPECT_EQ(machine.tick(), before + 1);
        EXPECT_TRUE(machine.in_retrace());
    }
    // The wait works from the machine's retrace alone here; the counter moves only once the clock
    // is installed.
    EXPECT_EQ(vsync_count, 0);
}

TEST_F(VsyncTest, InstalledClockCountsEveryRetraceAndWaitsForOne) {
    vsync_start();
    ASSERT_NE(vsync_installed, 0);
    run_retraces(machine, 10);
    EXPECT_EQ(vsync_count, 10);
    EXPECT_EQ(vsync_timer, 10);
    const int64_t before = machine.tick();
    vsync_wait();
    EXPECT_EQ(machine.tick(), before + 1);
    EXPECT_EQ(vsync_count, 11);
    vsync_end();
}

TEST_F(VsyncTest, SecondStartOnlyResetsTheCounters) {
    vsync_start();
    // Were a second start to save the vectors again, it would save the clock's own handlers, and
    // vsync_end could no longer bring back the earlier ones.
    const FarPtr handler = machine.vector(0x0A);
    const FarPtr hook = machine.vector(0x18);
    const uint8_t installed = vsync_installed;
    run_retraces(machine, 5);
    vsync_start();
    EXPECT_EQ(vsync_count, 0);
    EXPECT_EQ(vsync_timer, 0);
    EXPECT_EQ(machine.vector(0x0A), handler);
    EXPECT_EQ(machine.vector(0x18), hook);
    EXPECT_EQ(vsync_installed, installed);
    vsync_end();
}

TEST_F(VsyncTest, EndRestoresVectorsAndTheIrq2MaskBitEitherWay) {
    // Bit 2 masks IRQ 2. It is set in FCh and 04h and clear in F8h and 00h, so both states have to
    // come back: FCh becomes F8h, then 78h by the toggle, and ends as 7Ch.
    for (const uint8_t start_mask : {uint8_t(0xFC), uint8_t(0xF8), uint8_t(0x00), uint8_t(0x04)}) {
        outportb(0x02, start_mask);
        const FarPtr old_retrace = machine.vector(0x0A), old_bios = machine.vector(0x18);
        vsync_start();
        EXPECT_EQ(inportb(0x02) & 0x04, 0);
        EXPECT_EQ(inportb(0x02) & ~0x04, start_mask & ~0x04);
        // Other bits changed meanwhile stay as they are.
        outportb(0x02, uint8_t(inportb(0x02) ^ 0x80));
        vsync_end();
        EXPECT_EQ(inportb(0x02), uint8_t(start_mask ^ 0x80)) << int(start_mask);
        EXPECT_EQ(vsync_installed, 0);
        EXPECT_EQ(machine.vector(0x0A), old_retrace);
        EXPECT_EQ(machine.vector(0x18), old_bios);
    }
    vsync_end();  // not installed: nothing happens
    EXPECT_EQ(vsync_installed, 0);
}

TEST_F(VsyncTest, SkipStepCountsFiftyTwoThousandOfEverySixtyFiveThousand) {
    // A CRT BIOS that offers the display mode query and reports bits 2 and 3.
    const FarPtr bios = machine.vector(0x18);
    // Only the mode query is answered here; other calls go on to the BIOS handler saved above.
    machine.set_vector(0x18, register_code([&](Regs& r) {
                           if (r.ah() == 0x31)
                               r.ax = 0x310C;
                           else
                               machine.far_call(bios, r);
                       }));
    pokeb(0, 0x045C, uint8_t(peekb(0, 0x045C) | 0x40));
    EXPECT_EQ(display_mode_query(), 0x0C);
    vsync_skip_acc = 0x1234;
    vsync_start();
    ASSERT_EQ(vsync_skip_step, VSYNC_SKIP_STEP);
    vsync_count = 0xFFF0;  // the counters wrap on the way
    vsync_timer = 100;
    retrace_hook_calls = 0;
    vsync_retrace_hook = count_retrace_hook;  // called on the counted ticks only
    // After 65,536 equal steps a 16-bit sum is back where it began, so the accumulator must end at
    // 1234h again.
    run_retraces(machine, 65536);
    EXPECT_EQ(vsync_count, uint16_t(0xFFF0 + 52225));
    EXPECT_EQ(vsync_timer, uint16_t(100 + 52225));
    EXPECT_EQ(retrace_hook_calls, 52225u);
    EXPECT_EQ(vsync_skip_acc, 0x1234);
    vsync_end();
    // The hook is a global, so it is cleared before the next test.
    vsync_retrace_hook = nullptr;
}

TEST_F(VsyncTest, WithoutTheQueryEveryRetraceCounts) {
    pokeb(0, 0x045C, uint8_t(peekb(0, 0x045C) & ~0x40));
    EXPECT_EQ(display_mode_query(), 0);
    vsync_start();
    EXPECT_EQ(vsync_skip_step, 0);
    // 65530 plus 8 wraps to 2.
    vsync_count = 65530;
    run_retraces(machine, 8);
    EXPECT_EQ(vsync_count, 2);
    vsync_end();
}

TEST_F(VsyncTest, PausedTimerDelaysTheNextTarget) {
    vsync_start();
    run_retraces(machine, 20);
    const uint16_t saved = vsync_timer;
    run_retraces(machine, 30);  // the pause
    // The timer goes back to 20, so the target of 25 is still five retraces away although 30 have
    // passed.
    vsync_timer = saved;
    const uint16_t target = uint16_t(saved + 5);
    const int64_t before = machine.tick();
    while (vsync_timer < target) machine_idle();
    EXPECT_EQ(machine.tick() - before, 5);
    vsync_end();
}

TEST_F(VsyncTest, CrtBiosHookReArmsAndKeepsTheCallersFlags) {
    vsync_start();
    Regs r;
    r.ax = 0x4000;  // graphics display on
    // Carry and zero get opposite values, so a hook that changes either flag is caught.
    r.carry = true;
    r.zero = false;
    // Switched off first, so that finding it on proves the call reached the BIOS.
    graphics_display_off();
    int86(0x18, r);
    EXPECT_TRUE(machine.gdc().display_enabled());
    EXPECT_TRUE(r.carry);
    EXPECT_FALSE(r.zero);
    EXPECT_TRUE(machine.pic().armed());
    vsync_end();
}
