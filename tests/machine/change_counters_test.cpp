// The devices' change counters: a port write that changes what the screen
// shows moves its device's counter, one that changes nothing leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/analog_palette.h"
#include "machine/character_generator.h"
#include "machine/graphic_gdc.h"
#include "machine/machine.h"
#include "machine/mode_flip_flops.h"
#include "machine/text_gdc.h"

namespace {

struct Write {
    uint16_t port;
    uint8_t value;
};

// Table-driven: the setup writes bring a device to a known state, then one more write is judged by
// the counter of the device it belongs to.
TEST(ChangeCounters, PortWritesMoveTheirDevicesCounterOnlyOnAChange) {
    using Counter = std::function<uint32_t(const pc98::Machine&)>;
    const Counter palette = [](const pc98::Machine& m) { return m.palette().version(); };
    const Counter text_gdc = [](const pc98::Machine& m) { return m.text_gdc().version(); };
    const Counter gdc = [](const pc98::Machine& m) { return m.gdc().version(); };
    const Counter mode = [](const pc98::Machine& m) { return m.mode_flip_flops().version(); };
    const Counter cg = [](const pc98::Machine& m) { return m.cg().version(); };
    struct Case {
        const char* what;
        // Run in order before the counter is first read. A case for an unchanged value usually
        // puts that value in place here: the smooth-scroll offset is set to 5, then written as
        // 15h, which must count as the same because bit 4 does not matter.
        std::vector<Write> setup;
        Write write;
        Counter counter;
        bool moves;
    } const cases[] = {
        {"analog mode on", {}, {0x6A, 0x01}, palette, true},
        {"analog mode again", {{0x6A, 0x01}}, {0x6A, 0x01}, palette, false},
        {"another 6Ah flip-flop", {}, {0x6A, 0x41}, palette, false},
        {"a new gun", {{0x6A, 0x01}, {0xA8, 3}}, {0xAC, 9}, palette, true},
        {"the same gun", {{0x6A, 0x01}, {0xA8, 3}, {0xAC, 9}}, {0xAC, 9}, palette, false},
        {"the analog index", {{0x6A, 0x01}}, {0xA8, 7}, palette, false},
        {"a digital pair", {}, {0xAE, 0x65}, palette, true},
        {"the smooth-scroll offset", {}, {0x76, 5}, text_gdc, true},
        {"the same offset", {{0x76, 5}}, {0x76, 0x15}, text_gdc, false},
        {"the band's top", {}, {0x78, 0xF0}, text_gdc, true},
        {"the band's length", {{0x78, 0xF0}}, {0x7A, 3}, text_gdc, true},
        {"blank off", {{0xA2, 0x0D}}, {0xA2, 0x0C}, gdc, true},
        {"blank on while on", {{0xA2, 0x0D}}, {0xA2, 0x0D}, gdc, false},
        {"an area's start", {{0xA2, 0x70}}, {0xA0, 0x50}, gdc, true},
        {"a parameter equal to the old one", {{0xA2, 0x72}}, {0xA0, 0x00}, gdc, false},
        {"display off", {}, {0x68, 0x0E}, mode, true},
        {"display on while on", {}, {0x68, 0x0F}, mode, false},
        {"a user dot row", {{0x68, 0x0B}, {0xA1, 0x05}, {0xA3, 0x56}, {0xA5, 0x23}}, {0xA9, 0x3C}, cg, true},
        {"the same dot row",
         {{0x68, 0x0B}, {0xA1, 0x05}, {0xA3, 0x56}, {0xA5, 0x23}, {0xA9, 0x3C}},
         {0xA9, 0x3C},
         cg,
         false},
        {"a dot row without dot access", {{0xA1, 0x05}, {0xA3, 0x56}, {0xA5, 0x23}}, {0xA9, 0x3C}, cg, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new machine for each case, so no state left by an earlier row can decide whether a
        // write is a change.
        pc98::Machine m;
        for (const Write& w : c.setup) m.out(w.port, w.value);
        // Read after the setup, whose own writes may move the counter: in the case of the same
        // gun, the first 9 sent to ACh is already a change.
        const uint32_t before = c.counter(m);
        m.out(c.write.port, c.write.value);
        // Only a difference is asked for, so a counter may step by any amount.
        EXPECT_EQ(c.counter(m) != before, c.moves);
    }
}

// Calls the GDC's switch directly, with no port write. The first call must count as a change, so a
// new machine has to start with the display off; the second repeats the state and must not count.
TEST(ChangeCounters, DisplayOnOffThroughTheBiosMovesTheGdcCounter) {
    pc98::Machine m;
    const uint32_t before = m.gdc().version();
    m.gdc().set_display_enabled(true);
    EXPECT_NE(m.gdc().version(), before);
    const uint32_t on = m.gdc().version();
    m.gdc().set_display_enabled(true);
    EXPECT_EQ(m.gdc().version(), on);
}

TEST(ChangeCounters, TextRowsMoveOnlyWhereTheirBytesChangedWhicheverWayWritten) {
    pc98::Machine m;
    std::vector<uint32_t> seen;
    // The starting count of every row, so that the loop below can also catch rows that move
    // without cause.
    for (int r = 0; r < pc98::Memory::kTextRows; ++r) seen.push_back(m.memory().text_row_version(r));
    // Offset 3 * 160 + 7 = 487 lies in row 3, which spans bytes 480 to 639.
    m.memory().write8(0xA000, uint16_t(3 * 160 + 7), 0x41);  // a code byte of row 3
    // A write through this pointer does not pass through write8, yet row 24 must still show it.
    // The XOR flips one bit, so the byte changes whatever it held.
    uint8_t* attr = m.memory().ram(pc98::Memory::kTextAttributes + 24 * 160);
    *attr = uint8_t(*attr ^ 0x04);  // an attribute of row 24, by pointer
    // Row 10 written with the byte it already holds.
    m.memory().write8(0xA000, uint16_t(10 * 160), m.memory().read8(0xA000, uint16_t(10 * 160)));
    for (int r = 0; r < pc98::Memory::kTextRows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(m.memory().text_row_version(r) != seen[size_t(r)], r == 3 || r == 24);
    }
    // Two queries with no write between them: asking must not itself move the count.
    const uint32_t row3 = m.memory().text_row_version(3);
    EXPECT_EQ(m.memory().text_row_version(3), row3);  // asked again, nothing new
}

TEST(ChangeCounters, PlaneWritesMoveTheirLineOfTheDrawPage) {
    pc98::Machine m;
    // Makes page 1 the draw page, the one the plane windows write to; page 0 must then stay as it
    // was.
    m.out(0xA6, 1);
    const uint32_t line5 = m.vram().line_version(1, 5), other = m.vram().line_version(0, 5);
    m.memory().write8(0xB000, uint16_t(5 * 80 + 79), 0xFF);  // plane 1, line 5's last byte
    EXPECT_NE(m.vram().line_version(1, 5), line5);
    EXPECT_EQ(m.vram().line_version(1, 6), 0u);
    EXPECT_EQ(m.vram().line_version(0, 5), other);
}

}  // namespace
