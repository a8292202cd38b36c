// The palette ports: analog guns, the 6Ah mode flip-flops, the digital registers.
#include <gtest/gtest.h>

#include "machine/analog_palette.h"
#include "machine/machine.h"

namespace {

TEST(AnalogPalette, GunsTakeExactlyTheWrittenNibbles) {
    pc98::Machine m;
    m.out(0x6A, 0x01);
    ASSERT_TRUE(m.palette().analog_mode());
    struct Case {
        uint8_t index, red, green, blue;
    } const cases[] = {{0, 0, 0, 0}, {5, 3, 10, 15}, {15, 15, 15, 15}, {9, 7, 0, 8}};
    for (const Case& c : cases) {
        m.out(0xA8, c.index);
        m.out(0xAC, c.red);
        m.out(0xAA, c.green);
        m.out(0xAE, c.blue);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.index));
        EXPECT_EQ(m.palette().entry(c.index).red, c.red);
        EXPECT_EQ(m.palette().entry(c.index).green, c.green);
        EXPECT_EQ(m.palette().entry(c.index).blue, c.blue);
    }
    // Only the low nibble of the index and of a gun counts.
    m.out(0xA8, 0x13);
    m.out(0xAC, 0xF6);
    EXPECT_EQ(m.palette().entry(3).red, 6);
    EXPECT_EQ(m.in(0xAC), 6);
}

TEST(AnalogPalette, ModePortKeepsEveryFlipFlop) {
    pc98::Machine m;
    m.out(0x6A, 0x01);
    m.out(0x6A, 0x41);  // another flip-flop: the colour mode stays
    EXPECT_TRUE(m.palette().analog_mode());
    EXPECT_TRUE(m.palette().flip_flop(0x20));
    EXPECT_EQ(m.palette().last_mode_write(), 0x41);
    m.out(0x6A, 0x00);
    EXPECT_FALSE(m.palette().analog_mode());
    EXPECT_TRUE(m.palette().flip_flop(0x20));
}

TEST(AnalogPalette, EightColourModeWritesTheDigitalRegisters) {
    pc98::Machine m;
    m.out(0x6A, 0x01);
    m.out(0xA8, 2);
    m.out(0xAA, 9);
    m.out(0x6A, 0x00);
    // Reversed palette: colour c shows 7 - c.
    m.out(0xAE, 0x73);  // colours 0, 4
    m.out(0xAA, 0x62);  // 1, 5
    m.out(0xAC, 0x51);  // 2, 6
    m.out(0xA8, 0x40);  // 3, 7
    for (int c = 0; c < 8; ++c) EXPECT_EQ(m.palette().digital(c), 7 - c) << c;
    EXPECT_EQ(m.in(0xAC), 0x51);
    // The identity setting of the library's palette reset.
    m.out(0xAE, 0x04);
    m.out(0xAC, 0x26);
    m.out(0xAA, 0x15);
    m.out(0xA8, 0x37);
    for (int c = 0; c < 8; ++c) EXPECT_EQ(m.palette().digital(c), c) << c;
    // The analog entries and the selected index were not touched.
    m.out(0x6A, 0x01);
    EXPECT_EQ(m.palette().index(), 2);
    EXPECT_EQ(m.palette().entry(2).green, 9);
}

}  // namespace
