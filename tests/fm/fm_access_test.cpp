#include "fm/fm_access.h"

#include <gtest/gtest.h>

#include "machine/bus.h"
#include "machine/fm_board.h"
#include "machine/machine.h"

namespace {

// Register 07h's two owners: each writes its own bits and keeps the other's.
TEST(FmAccess, EachOwnerOfTheMixerKeepsTheOthersBits) {
    const struct {
        uint8_t before;
        uint8_t owner;
        uint8_t bits;
        uint8_t after;
    } cases[] = {
        {0x2D, SSG_MIXER_PORT_BITS, SSG_MIXER_PORT_B_OUTPUT, 0xAD},  // the joystick code's set-up
        {0x7F, SSG_MIXER_PORT_BITS, SSG_MIXER_PORT_B_OUTPUT, 0xBF},
        {0x80, SSG_MIXER_SOUND_BITS, 0x3F, 0xBF},  // the sound driver silences all
        {0xBF, SSG_MIXER_SOUND_BITS, 0x06, 0x86},
        {0x45, SSG_MIXER_SOUND_BITS, 0xFF, 0x7F},  // bits outside the owner's are not its to write
    };
    for (const auto& c : cases) {
        pc98::Machine machine;
        for (const bool enabled : {true, false}) {
            fm_write(SSG_MIXER, c.before);
            enabled ? enable() : disable();
            EXPECT_EQ(ssg_mixer_write(c.owner, c.bits), c.after) << int(c.before);
            EXPECT_EQ(machine.fm_board()->reg(SSG_MIXER), c.after) << int(c.before);
            EXPECT_EQ(interrupts_enabled(), enabled);
        }
    }
}

}  // namespace
