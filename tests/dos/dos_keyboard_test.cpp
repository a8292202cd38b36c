// The DOS's keyboard functions over the keyboard buffer: reading in order,
// flushing, waiting with time passing, and Ctrl-C.
#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "dos_helpers.h"
#include "machine/keyboard.h"

namespace {

using namespace dos_test;
using pc98::Regs;

TEST(DosKeyboard, ReadsTheBufferInOrderAndFlushes) {
    pc98::DosMachine m;
    // Function 0Bh only reports whether a key waits, 00h or FFh, and takes nothing from the
    // buffer.
    EXPECT_EQ(dos(m, 0x0B00).al(), 0x00);
    for (uint8_t c : {'a', 'b', 'c'}) m.keyboard().push_char(c);
    EXPECT_EQ(dos(m, 0x0B00).al(), 0xFF);
    EXPECT_EQ(dos(m, 0x0700).al(), 'a');
    EXPECT_EQ(dos(m, 0x0800).al(), 'b');
    // With FFh in DL, function 06h reads without waiting; the zero flag tells an empty buffer from
    // a character.
    Regs direct = dos(m, 0x0600, 0, 0, 0x00FF);
    EXPECT_FALSE(direct.zero);
    EXPECT_EQ(direct.al(), 'c');
    EXPECT_TRUE(dos(m, 0x0600, 0, 0, 0x00FF).zero);
    for (int i = 0; i < 20; ++i) m.keyboard().push_char(uint8_t('A' + i));  // 16 fit
    dos(m, 0x0C00);
    EXPECT_EQ(dos(m, 0x0B00).al(), 0x00);
}

// Types one byte when the retrace of tick type_at starts. Both fields must be set before the
// machine runs, as they have no initial values. wait_until returns at once, so emulated time
// passes without real waiting.
struct TypingHost : pc98::MachineHost {
    uint64_t type_at;
    uint8_t byte;
    void retrace_start(pc98::Machine& m, uint64_t tick) override {
        if (tick == type_at) m.keyboard().push_char(byte);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}
};

TEST(DosKeyboard, WaitingForAKeyLetsTimeAndTheRetraceInterruptRun) {
    pc98::DosMachine m;
    TypingHost host;
    host.type_at = 5;
    host.byte = 'z';
    m.set_host(&host);
    int irqs = 0;
    m.set_vector(0x0A, m.register_code([&](Regs&) {
        ++irqs;
        // Ends the interrupt at the controller, then rearms the retrace interrupt, which fires
        // once for each write to port 64h.
        m.out(0x00, 0x20);
        m.out(0x64, 0);
    }));
    // Clearing mask bit 2 lets IRQ 2 through, which arrives at vector 0Ah.
    m.out(0x02, uint8_t(m.in(0x02) & ~0x04));
    m.out(0x64, 0);
    EXPECT_EQ(dos(m, 0x0800).al(), 'z');
    EXPECT_EQ(m.tick(), 5);
    EXPECT_EQ(irqs, 6);
}

TEST(DosKeyboard, CtrlCCallsInt23AndTheReadGoesOn) {
    pc98::DosMachine m;
    int breaks = 0;
    // The handler only counts and returns, so the interrupted read drops the Ctrl-C and goes on to
    // the next key.
    m.set_vector(0x23, m.register_code([&](Regs&) { ++breaks; }));
    m.keyboard().push_char(0x03);
    m.keyboard().push_char('q');
    EXPECT_EQ(dos(m, 0x0800).al(), 'q');
    EXPECT_EQ(breaks, 1);
    m.keyboard().push_char(0x03);
    EXPECT_EQ(dos(m, 0x0700).al(), 0x03);  // 07h does not check
    EXPECT_EQ(breaks, 1);
}

}  // namespace
