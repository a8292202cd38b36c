/*
 * Checks which INT 18h calls the text layer makes when one, both or none of two text BIOS
 * extensions answer. The fixture resets the game state, builds the heap and installs a handler
 * that logs AX and BX before replying. Tests set the flags of the fake, call the text functions
 * and search the log. The last test probes a machine that has no such handler.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_machine.h"
#include "files/heap.h"
#include "machine/bus.h"
#include "machine/machine.h"
#include "shell/game_reset.h"
#include "text/text_layer.h"

namespace {

// Text-mode BIOS extensions stood in for by a handler on INT 18h that logs
// every call and answers like the drivers do.
struct FakeExtensions {
    bool bios30 = false;
    uint16_t bios30_version = 0;  // as the driver reports it: minor in AH, major in AL
    bool ext2 = false;
    bool ext2_mode = false;
    uint8_t crt_mode = 0x08;
    std::string marker;                                // the text at ES:DI of the probe
    std::vector<std::pair<uint16_t, uint16_t>> calls;  // AX, BX

    // The reply is written into the caller's registers. A call that no branch matches leaves them
    // unchanged, which is how an absent extension looks to the probe. The log entry comes first
    // because the branches overwrite AX.
    void answer(Regs& r) {
        calls.emplace_back(r.ax, r.bx);
        if (r.ah() == 0x0B) {
            // Reads up to 32 characters or to the zero byte. The text is appended, so two probes
            // without a fresh fake in between would leave it in marker twice.
            if (r.bx == 0xC0A3 && r.es != 0)
                for (uint16_t i = 0; i < 32 && peekb(r.es, uint16_t(r.di + i)); ++i)
                    marker += char(peekb(r.es, uint16_t(r.di + i)));
            // With bios30 set, bit 6 is forced on, so the default mode 08h comes back as 48h.
            r.set_al(uint8_t(crt_mode | (bios30 ? 0x40 : 0)));
        } else if (r.ax == 0xFF00 && bios30) {
            r.ax = bios30_version;
        } else if (r.ax == 0x1800 && r.bx == 0x5454 && ext2) {
            r.ax = 0x5454;
        } else if (r.ax == 0x1810 && r.bx == 0x5454 && ext2) {
            r.set_ah(ext2_mode ? 0x80 : 0x00);
        } else if (r.ax == 0x1802 && r.bx == 0x5454) {
            r.set_al(0x0F);
        }
    }
};

class TextBios : public ::testing::Test {
protected:
    TextBios() {
        game_reset();
        mem_heap_from_dos();
        // The handler reaches fake through this, so a test can assign a new fake without
        // installing the vector again.
        machine.set_vector(0x18, machine.register_code([this](Regs& r) { fake.answer(r); }));
    }
    // Looks for the pair anywhere in the log, whatever its position or count. Tests clear calls
    // first when an earlier match would hide a missing one.
    bool called(uint16_t ax, uint16_t bx) const {
        for (const auto& c : fake.calls)
            if (c.first == ax && c.second == bx) return true;
        return false;
    }
    pc98::DosMachine machine;
    FakeExtensions fake;
};

TEST_F(TextBios, CapabilitiesFromTheProbes) {
    const struct {
        bool bios30;
        uint16_t version;
        bool ext2;
        bool ext2_mode;
        TextBiosCaps caps;
    } cases[] = {
        {false, 0, false, false, 0},
        {true, 0x1301, false, false, CAPS_30LINE},                    // version 1.13
        {true, 0x1401, false, false, CAPS_30LINE | CAPS_30LINE_NEW},  // version 1.14
        {true, 0x0002, false, false, CAPS_30LINE | CAPS_30LINE_NEW},  // version 2.00
        {false, 0, true, false, CAPS_EXT2},
        {false, 0, true, true, CAPS_EXT2 | CAPS_EXT2_MODE},
        {true, 0x1401, true, true, CAPS_30LINE | CAPS_30LINE_NEW | CAPS_EXT2 | CAPS_EXT2_MODE},
    };
    for (const auto& c : cases) {
        // Drops the flags, log and marker of the previous row; otherwise the marker comparison
        // below would fail from the second row on.
        fake = {};
        fake.bios30 = c.bios30;
        fake.bios30_version = c.version;
        fake.ext2 = c.ext2;
        fake.ext2_mode = c.ext2_mode;
        EXPECT_EQ(text_bios_caps(), c.caps) << c.bios30 << c.version << c.ext2 << c.ext2_mode;
        EXPECT_EQ(fake.marker, "30BIOS_EXIST=0");
    }
}

TEST_F(TextBios, ThirtyLineBiosGetsTheStandardScreen) {
    fake.bios30 = true;
    fake.crt_mode = 0x4F;
    text_set_lines(25);
    EXPECT_TRUE(called(0xFF03, 0x0019));
    fake.calls.clear();
    text_set_mode(0xD190);
    // (4Fh AND NOT D1h) OR 90h
    EXPECT_TRUE(called(0x0A9E, 0xC0A3));
    fake.calls.clear();
    // The high byte FFh clears all the old mode bits, so the result is 08h whatever mode was set
    // before.
    text_set_mode(0xFF08);
    EXPECT_TRUE(called(0x0A08, 0xC0A3));
    text_bios_save();
    text_bios_restore();
    EXPECT_TRUE(called(0xFF01, 0));
    EXPECT_TRUE(called(0xFF02, 0));
}

TEST_F(TextBios, SecondExtensionGetsItsOwnCalls) {
    fake.ext2 = true;
    fake.ext2_mode = true;
    // The line count travels in AL: 19 lines would be 1813h, which must not be sent, while 25
    // lines are 1819h.
    text_set_lines(19);
    EXPECT_FALSE(called(0x1813, 0x5454));
    text_set_lines(25);
    EXPECT_TRUE(called(0x1819, 0x5454));
    text_set_mode(0xD190);
    EXPECT_TRUE(called(0x1802, 0x5454));
    text_bios_save();
    text_bios_restore();
    EXPECT_TRUE(called(0x180A, 0x5454));
    EXPECT_TRUE(called(0x180B, 0x5454));
}

// Uses plain TEST instead of the fixture so that INT 18h keeps the machine's own handler.
TEST(TextBiosPlain, TheMachineHasNoExtensions) {
    pc98::DosMachine machine;
    game_reset();
    mem_heap_from_dos();
    EXPECT_EQ(text_bios_caps(), 0);
}

}  // namespace
