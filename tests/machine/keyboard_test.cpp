#include <gtest/gtest.h>

#include "dos_helpers.h"
#include "machine/keyboard.h"
#include "machine/machine.h"

namespace {

using namespace dos_test;
using pc98::Regs;

TEST(Keyboard, KeyStateTableBits) {
    pc98::Machine m;
    struct Case {
        uint8_t scan;
        uint16_t byte;
        uint8_t bit;
    };
    const Case cases[] = {{0x00, 0x052A, 0x01}, {0x1C, 0x052D, 0x10}, {0x3A, 0x0531, 0x04},
                          {0x4C, 0x0533, 0x10}, {0x70, 0x0538, 0x01}, {0x7F, 0x0539, 0x80}};
    for (const Case& c : cases) {
        m.keyboard().set_key(c.scan, true);
        EXPECT_EQ(m.memory().read8(0, c.byte), c.bit) << int(c.scan);
        EXPECT_TRUE(m.keyboard().key_down(c.scan));
        m.keyboard().set_key(c.scan, false);
        EXPECT_EQ(m.memory().read8(0, c.byte), 0) << int(c.scan);
    }
    m.keyboard().set_key(0x29, true);
    m.keyboard().set_key(0x2A, true);
    EXPECT_EQ(m.memory().read8(0, 0x052F), 0x06);
    m.keyboard().set_key(0x29, false);  // the neighbour stays held
    EXPECT_EQ(m.memory().read8(0, 0x052F), 0x04);
    m.keyboard().set_key(0x3A, true);
    m.keyboard().release_all();
    for (uint16_t a = 0x052A; a <= 0x0539; ++a) EXPECT_EQ(m.memory().read8(0, a), 0);
    m.keyboard().set_key(0x90, true);  // beyond the table: ignored
    EXPECT_EQ(m.memory().read8(0, 0x053A), 0);
}

TEST(Keyboard, DosReadsTheBufferInOrderAndFlushes) {
    pc98::Machine m;
    EXPECT_EQ(dos(m, 0x0B00).al(), 0x00);
    for (uint8_t c : {'a', 'b', 'c'}) m.keyboard().push_char(c);
    EXPECT_EQ(dos(m, 0x0B00).al(), 0xFF);
    EXPECT_EQ(dos(m, 0x0700).al(), 'a');
    EXPECT_EQ(dos(m, 0x0800).al(), 'b');
    Regs direct = dos(m, 0x0600, 0, 0, 0x00FF);
    EXPECT_FALSE(direct.zero);
    EXPECT_EQ(direct.al(), 'c');
    EXPECT_TRUE(dos(m, 0x0600, 0, 0, 0x00FF).zero);
    for (int i = 0; i < 20; ++i) m.keyboard().push_char(uint8_t('A' + i));  // 16 fit
    dos(m, 0x0C00);
    EXPECT_EQ(dos(m, 0x0B00).al(), 0x00);
}

struct TypingHost : pc98::MachineHost {
    uint64_t type_at;
    uint8_t byte;
    void retrace_start(pc98::Machine& m, uint64_t tick) override {
        if (tick == type_at) m.keyboard().push_char(byte);
    }
    void wait_until(pc98::Machine&, std::chrono::steady_clock::time_point) override {}
};

TEST(Keyboard, WaitingForAKeyLetsTimeAndTheRetraceInterruptRun) {
    pc98::Machine m;
    TypingHost host;
    host.type_at = 5;
    host.byte = 'z';
    m.set_host(&host);
    int irqs = 0;
    m.set_vector(0x0A, m.register_code([&](Regs&) {
        ++irqs;
        m.out(0x00, 0x20);
        m.out(0x64, 0);
    }));
    m.out(0x02, uint8_t(m.in(0x02) & ~0x04));
    m.out(0x64, 0);
    EXPECT_EQ(dos(m, 0x0800).al(), 'z');
    EXPECT_EQ(m.tick(), 5);
    EXPECT_EQ(irqs, 6);
}

TEST(Keyboard, CtrlCCallsInt23AndTheReadGoesOn) {
    pc98::Machine m;
    int breaks = 0;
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
