/*
 * Follows the vertical retrace interrupt, IRQ 2 on vector 0Ah, from the request to its handler. A
 * delivery needs IRQ 2 unmasked at port 02h, the retrace armed by a write to port 64h, the
 * previous interrupt acknowledged at port 00h, and interrupts enabled. Time moves on through
 * idle(), which also delivers what is pending.
 */
#include <gtest/gtest.h>

#include "machine/bus.h"
#include "machine/interrupt_controller.h"
#include "machine/machine.h"

namespace {

struct Irq2Case {
    const char* name;
    bool unmask;
    bool rearm_at_start;
    bool handler_eoi;
    bool handler_rearm;
    // Retraces count from 0, so the test's loop, which ends after retrace 4, covers five.
    int expected_after_5_retraces;
};

class PicTest : public ::testing::TestWithParam<Irq2Case> {};

TEST_P(PicTest, DeliversIrq2OnlyWhenUnmaskedArmedAndAcknowledged) {
    const Irq2Case& c = GetParam();
    pc98::Machine m;
    int calls = 0;
    // Starts true so that only the handler can make it false.
    bool if_inside = true;
    m.set_vector(0x0A, m.register_code([&](Regs&) {
        ++calls;
        if_inside = m.interrupts_enabled();
        // Without this end of interrupt IRQ 2 stays in service and blocks its next request, so
        // NoEoi gets one call.
        if (c.handler_eoi) m.out(0x00, 0x20);
        // An arming lasts for one interrupt, so NotRearmed also stops at one.
        if (c.handler_rearm) m.out(0x64, 0);
    }));
    // Clears only bit 2, the mask of IRQ 2, and keeps the other lines as they were.
    if (c.unmask) m.out(0x02, uint8_t(m.in(0x02) & ~0x04));
    if (c.rearm_at_start) m.out(0x64, 0);
    while (m.tick() < 4 || m.in_retrace()) m.idle();
    EXPECT_EQ(calls, c.expected_after_5_retraces);
    if (calls > 0) {
        EXPECT_FALSE(if_inside);
    }
    EXPECT_TRUE(m.interrupts_enabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, PicTest,
                         ::testing::Values(Irq2Case{"Running", true, true, true, true, 5},
                                           Irq2Case{"Masked", false, true, true, true, 0},
                                           Irq2Case{"NeverArmed", true, false, true, true, 0},
                                           Irq2Case{"NotRearmed", true, true, true, false, 1},
                                           Irq2Case{"NoEoi", true, true, false, true, 1}),
                         [](const ::testing::TestParamInfo<Irq2Case>& p) { return std::string(p.param.name); });

TEST(Pic, MaskRegisterReadsBackAndBootsWithIrq2Masked) {
    pc98::Machine m;
    EXPECT_TRUE(m.in(0x02) & 0x04);
    m.out(0x02, 0x5A);
    EXPECT_EQ(m.in(0x02), 0x5A);
}

TEST(Pic, RequestWaitsWhileInterruptsAreDisabled) {
    pc98::Machine m;
    int calls = 0;
    int64_t delivered_at = -2;
    m.set_vector(0x0A, m.register_code([&](Regs&) {
        ++calls;
        delivered_at = m.tick();
        m.out(0x00, 0x20);
    }));
    m.out(0x02, uint8_t(m.in(0x02) & ~0x04));
    m.out(0x64, 0);
    disable();
    m.idle();  // retrace 0 starts with interrupts off
    ASSERT_EQ(m.tick(), 0);
    EXPECT_EQ(calls, 0);
    // The retrace has raised its request; the controller holds it until the processor accepts
    // interrupts again.
    EXPECT_TRUE(m.pic().pending());
    m.idle();  // still off: nothing
    EXPECT_EQ(calls, 0);
    enable();
    m.idle();  // taken before time moves on
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(delivered_at, 0);
    EXPECT_FALSE(m.pic().pending());
}

}  // namespace
