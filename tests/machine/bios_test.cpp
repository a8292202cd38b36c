/*
 * Raises software interrupt 18h on an emulated machine and checks what comes back in the
 * registers, in low memory and in the devices the calls reach. The calls go through one helper,
 * which loads the registers and returns them as the handler left them. Each test builds its own
 * machine, but calls within a test share it, so their order matters.
 */
#include <gtest/gtest.h>

#include "machine/bios.h"
#include "machine/graphic_gdc.h"
#include "machine/interrupt_controller.h"
#include "machine/machine.h"

namespace {

using pc98::Regs;

Regs crt(pc98::Machine& m, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    // A marker in DX, which the probe test expects back unchanged.
    r.dx = 0x1234;
    m.int86(0x18, r);
    return r;
}

TEST(Bios, TextBiosExtensionProbesFindNothing) {
    pc98::Machine m;
    struct Probe {
        uint16_t ax, bx;
    };
    for (Probe p : {Probe{0xFF00, 0}, Probe{0x1800, 0x5454}, Probe{0x1810, 0x5454}, Probe{0xFF03, 25},
                    Probe{0x1802, 0x5454}, Probe{0xFF01, 0}, Probe{0x180A, 0x5454}}) {
        Regs r = crt(m, p.ax, p.bx);
        EXPECT_EQ(r.ax, p.ax) << std::hex << p.ax;
        EXPECT_EQ(r.bx, p.bx);
        EXPECT_EQ(r.dx, 0x1234);
    }
    EXPECT_NE(crt(m, 0x1800, 0x5454).ax, 0x5454);
}

TEST(Bios, CrtModeNeverAnnouncesA30LineBios) {
    pc98::Machine m;
    EXPECT_EQ(crt(m, 0x0B00, 0xC0A3).al() & 0x40, 0);
    // Asks for mode 41h, bits 6 and 0 set: read back, bit 0 must have been kept and bit 6 dropped.
    crt(m, 0x0A00 | 0x41, 0xC0A3);
    const uint8_t mode = crt(m, 0x0B00, 0xC0A3).al();
    EXPECT_EQ(mode & 0x40, 0);
    EXPECT_EQ(mode & 0x01, 0x01);
}

TEST(Bios, WorkAreaBytesOfACommonMachine) {
    pc98::Machine m;
    EXPECT_EQ(m.memory().read8(0, 0x045C) & 0x40, 0);  // no display-mode query offered
    EXPECT_EQ(m.memory().read8(0, 0x054D) & 0x04, 0);
    EXPECT_EQ(m.memory().read8(0, 0x0500) & 0x20, 0);
    EXPECT_EQ(crt(m, 0x3100).al(), 0);
}

TEST(Bios, GraphicsDisplayCallsReachTheGdc) {
    pc98::Machine m;
    crt(m, 0x4000);
    EXPECT_TRUE(m.gdc().display_enabled());
    crt(m, 0x4100);
    EXPECT_FALSE(m.gdc().display_enabled());
    // The area travels in CH, so CX 8000h must give 80h.
    crt(m, 0x4200, 0, 0x8000);
    EXPECT_EQ(m.gdc().display_area(), 0x80);
    crt(m, 0x4200, 0, 0xC000);
    EXPECT_EQ(m.gdc().display_area(), 0xC0);
}

TEST(Bios, HookInFrontOfTheCrtBiosSeesEveryCall) {
    pc98::Machine m;
    // Fetched before the hook goes in: afterwards the vector would be the hook itself, and its far
    // call would never end.
    const pc98::FarPtr bios = m.vector(0x18);
    int rearms = 0;
    m.set_vector(0x18, m.register_code([&](Regs& r) {
        m.far_call(bios, r);
        m.out(0x64, 0);
        ++rearms;
    }));
    crt(m, 0x4000);
    crt(m, 0x4200, 0, 0xC000);
    EXPECT_EQ(rearms, 2);
    EXPECT_TRUE(m.pic().armed());
    EXPECT_TRUE(m.gdc().display_enabled());
}

}  // namespace
