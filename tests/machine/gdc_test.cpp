// The graphic GDC: status bits and the display areas the SCROLL command sets.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/graphic_gdc.h"
#include "machine/machine.h"

namespace {

TEST(GraphicGdc, StatusShowsAnEmptyFifoAndTheRetrace) {
    pc98::Machine m;
    bool seen[2] = {false, false};
    for (int i = 0; i < 6; ++i) {
        const uint8_t s = m.in(0xA0);
        EXPECT_TRUE(s & 0x04);
        EXPECT_EQ((s & 0x20) != 0, m.in_retrace());
        seen[m.in_retrace()] = true;
        m.idle();
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

struct ScrollCase {
    uint8_t command;
    std::vector<uint8_t> params;
    pc98::GraphicGdc::Area a1, a2;
};

TEST(GraphicGdc, ScrollParametersSetTheTwoAreas) {
    const ScrollCase cases[] = {
        // The display start line as the library sets it: line 0, 399 and 400+ (IM set).
        {0x70, {0x00, 0x00, 0x00, 0x59, 0x00, 0x00, 0x00, 0x40}, {0, 400, true}, {0, 0, true}},
        {0x70, {0x58, 0x3E, 0x10, 0x00, 0x00, 0x00, 0xF0, 0x18}, {15960, 1, false}, {0, 399, false}},
        {0x70, {0x80, 0x3E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x19}, {16000, 0, false}, {0, 400, false}},
        // SCROLL 74h starts at area 2; area 1 keeps its power-on whole page.
        {0x74, {0x28, 0x00, 0x20, 0x00}, {0, 400, false}, {40, 2, false}},
        // The two high address bits sit in the second word's bits 0-1.
        {0x70, {0x34, 0x12, 0x03, 0x10}, {0x31234, 256, false}, {0, 0, false}},
        // From byte 12 on, wrapping at 16 into area 1.
        {0x7C, {0xFF, 0xFF, 0xFF, 0xFF, 0x05, 0x00, 0x30, 0x00}, {5, 3, false}, {0, 0, false}},
    };
    for (const ScrollCase& c : cases)
        for (const bool block : {false, true}) {
            // The bytes one by one, and in one block (REP OUTSB).
            pc98::Machine m;
            const uint32_t version = m.gdc().version();
            m.out(0xA2, c.command);
            if (block)
                m.out_string(0xA0, c.params.data(), c.params.size());
            else
                for (uint8_t p : c.params) m.out(0xA0, p);
            for (int n = 0; n < 2; ++n) {
                const auto& want = n == 0 ? c.a1 : c.a2;
                SCOPED_TRACE(::testing::Message() << "command " << std::hex << int(c.command) << " area " << n
                                                  << (block ? ", a block" : ", byte by byte"));
                EXPECT_EQ(m.gdc().area(n).start, want.start);
                EXPECT_EQ(m.gdc().area(n).lines, want.lines);
                EXPECT_EQ(m.gdc().area(n).im, want.im);
            }
            EXPECT_NE(m.gdc().version(), version);
        }
}

TEST(GraphicGdc, ScrollParametersInBlocksAreTheBytesOneByOne) {
    // SCROLL from each start byte, blocks of 1 to 12 bytes, often the bytes
    // already there: the areas and their change counter as byte by byte.
    std::mt19937 rng(18);
    pc98::Machine blocks, bytes;
    std::vector<uint8_t> last(16, 0);
    for (int round = 0; round < 400; ++round) {
        const uint8_t command = uint8_t(0x70 | (rng() % 4) * 4);
        const size_t n = 1 + rng() % 12;
        std::vector<uint8_t> params(n);
        for (size_t i = 0; i < n; ++i) params[i] = rng() % 3 == 0 ? uint8_t(rng()) : last[((command & 0x0F) + i) % 16];
        for (size_t i = 0; i < n; ++i) last[((command & 0x0F) + i) % 16] = params[i];
        blocks.out(0xA2, command);
        blocks.out_string(0xA0, params.data(), params.size());
        bytes.out(0xA2, command);
        for (uint8_t p : params) bytes.out(0xA0, p);
        SCOPED_TRACE(::testing::Message() << "round " << round);
        for (int a = 0; a < 2; ++a) {
            ASSERT_EQ(blocks.gdc().area(a).start, bytes.gdc().area(a).start);
            ASSERT_EQ(blocks.gdc().area(a).lines, bytes.gdc().area(a).lines);
            ASSERT_EQ(blocks.gdc().area(a).im, bytes.gdc().area(a).im);
        }
        ASSERT_EQ(blocks.gdc().version(), bytes.gdc().version());
    }
}

TEST(GraphicGdc, ParametersOfOtherCommandsLeaveTheAreas) {
    pc98::Machine m;
    m.out(0xA2, 0x70);
    m.out(0xA0, 0x28);
    m.out(0xA2, 0x4A);  // another command: its parameters go elsewhere
    for (int i = 0; i < 4; ++i) m.out(0xA0, 0xFF);
    EXPECT_EQ(m.gdc().area(0).start, 0x28u);
    EXPECT_EQ(m.gdc().area(0).lines, 400);
}

TEST(GraphicGdc, DisplayFollowsTheBiosAndTheStartCommands) {
    pc98::Machine m;
    m.gdc().set_display_enabled(true);
    EXPECT_TRUE(m.gdc().display_enabled());
    m.out(0xA2, 0x0C);
    EXPECT_FALSE(m.gdc().display_enabled());
    m.out(0xA2, 0x0D);
    EXPECT_TRUE(m.gdc().display_enabled());
    m.gdc().set_display_enabled(false);
    m.out(0xA2, 0x6B);
    EXPECT_TRUE(m.gdc().display_enabled());
    m.gdc().set_display_area(0x40);
    EXPECT_EQ(m.gdc().display_area(), 0x40);
}

}  // namespace
