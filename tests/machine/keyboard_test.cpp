/*
 * Presses and releases keys by scan code and checks the bits they leave in the key state table in
 * low memory, 052Ah to 0539h.
 */
#include <gtest/gtest.h>

#include "machine/keyboard.h"
#include "machine/machine.h"

namespace {

TEST(Keyboard, KeyStateTableBits) {
    pc98::Machine m;
    struct Case {
        uint8_t scan;
        uint16_t byte;
        uint8_t bit;
    };
    // The byte is 052Ah + scan / 8 and the bit 1 << (scan % 8): 1Ch gives 052Dh and 10h.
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
    // 2Ah is still held, in another byte than 3Ah, so release_all has to clear more than one.
    m.keyboard().set_key(0x3A, true);
    m.keyboard().release_all();
    for (uint16_t a = 0x052A; a <= 0x0539; ++a) EXPECT_EQ(m.memory().read8(0, a), 0);
    m.keyboard().set_key(0x90, true);  // beyond the table: ignored
    EXPECT_EQ(m.memory().read8(0, 0x053A), 0);
}

}  // namespace
