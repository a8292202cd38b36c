// The smooth-scroll registers and the band of rows they bound.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "machine/text_gdc.h"

namespace {

// The first row is the upper register negated and the last row is that plus the count, both held
// to row 24: 0xFA is -6, so the band starts at row 6 and with count 3 ends at row 9. An upper
// value of 0x00 counts as past the bottom, not as row 0.
TEST(TextGdc, RegistersBoundTheBand) {
    struct Case {
        uint8_t upper, count;
        int first, last;
    } const cases[] = {
        {0xFF, 22, 1, 23},                     // the grid list: rows a = 0, b = 22
        {0xFF, 24, 1, 24},                     // the reset with 25 rows
        {0xFA, 3, 6, 9},   {0xE8, 5, 24, 24},  // past the bottom row: clamped
        {0x00, 0, 24, 24}, {0xFF, 200, 1, 24},
    };
    for (const Case& c : cases) {
        pc98::Machine m;
        m.out(0x78, c.upper);
        m.out(0x7A, c.count);
        SCOPED_TRACE(::testing::Message() << std::hex << int(c.upper) << " " << int(c.count));
        EXPECT_EQ(m.text_gdc().band_first_row(), c.first);
        EXPECT_EQ(m.text_gdc().band_last_row(), c.last);
    }
}

TEST(TextGdc, LineOffsetIsFourBits) {
    pc98::Machine m;
    for (uint8_t v : {uint8_t(0), uint8_t(7), uint8_t(15)}) {
        m.out(0x76, v);
        EXPECT_EQ(m.text_gdc().line_offset(), v);
    }
    // Only the low four bits count: 0x13 leaves 3.
    m.out(0x76, 0x13);
    EXPECT_EQ(m.text_gdc().line_offset(), 3);
}

TEST(ModeFlipFlops, EachValuePicksOneFlipFlop) {
    pc98::Machine m;
    // Bit 0 is the new state and the bits above it number the flip-flop: 0x0B sets number 5, 0x0A
    // clears it, and 0x01 and 0x00 do the same for number 0.
    m.out(0x68, 0x0B);
    m.out(0x68, 0x01);
    EXPECT_TRUE(m.mode_flip_flops().cg_dot_access());
    EXPECT_TRUE(m.mode_flip_flops().simple_graphics());
    m.out(0x68, 0x0A);
    EXPECT_FALSE(m.mode_flip_flops().cg_dot_access());
    EXPECT_TRUE(m.mode_flip_flops().simple_graphics());
    m.out(0x68, 0x00);
    EXPECT_FALSE(m.mode_flip_flops().simple_graphics());
    // None of the writes above goes to this one, so it must still be on from the machine's start.
    EXPECT_TRUE(m.mode_flip_flops().flip_flop(pc98::ModeFlipFlops::kDisplayOn));
}

}  // namespace
