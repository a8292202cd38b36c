#include "sound/ssg_registers.h"

#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "machine/fm_board.h"
#include "shell/game_reset.h"

namespace {

using pc98::FmBoard;

class SsgRegisters : public testing::Test {
protected:
    void SetUp() override {
        game_reset();
        ssg_forget();
    }

    // Writes the register behind the driver's back, as no ssg_set would.
    void poke(uint8_t reg, uint8_t value) {
        m.out(FmBoard::kAddressPort, reg);
        m.out(FmBoard::kDataPort, value);
    }
    uint8_t reg(uint8_t n) { return m.fm_board()->reg(n); }

    pc98::DosMachine m;
};

// A value goes out when the register is not known to hold it: the first
// time, when it changes, and after ssg_forget; a value the register already
// holds stays unwritten (a poke behind the driver's back shows it), 0
// included.
TEST_F(SsgRegisters, AValueIsWrittenOnlyWhenTheRegisterIsNotKnownToHoldIt) {
    const uint8_t values[] = {0x00, 0x01, 0x7F, 0xFF};
    for (uint8_t r = 0; r < SSG_SOUND_REGISTERS; ++r) {
        if (r == SSG_MIXER) continue;
        for (uint8_t v : values) {
            const uint8_t other = uint8_t(v ^ 0x0F);
            ssg_forget();
            poke(r, other);
            ssg_set(r, v);
            EXPECT_EQ(reg(r), v) << "register " << int(r) << " first " << int(v);
            poke(r, other);
            ssg_set(r, v);
            EXPECT_EQ(reg(r), other) << "register " << int(r) << " again " << int(v);
            ssg_set(r, other);
            EXPECT_EQ(reg(r), other) << "register " << int(r) << " changed " << int(v);
            ssg_set(r, v);
            EXPECT_EQ(reg(r), v) << "register " << int(r) << " changed back " << int(v);
        }
    }
}

// The mixer's sound bits go out when they change, with the port direction
// bits read back and kept; the same sound bits again leave the register
// (a poke behind the driver's back shows it), until ssg_forget.
TEST_F(SsgRegisters, TheMixerIsWrittenWhenItsSoundBitsChangeAndKeepsThePortBits) {
    struct Step {
        bool forget;
        uint8_t poked, sound_bits, held;
    };
    const Step steps[] = {
        {false, 0x80, 0x2A, 0xAA}, {false, 0x40, 0x2A, 0x40}, {false, 0x40, 0x15, 0x55},
        {true, 0x80, 0x15, 0x95},  {false, 0x80, 0x15, 0x80},
    };
    for (const Step& step : steps) {
        if (step.forget) ssg_forget();
        poke(SSG_MIXER, step.poked);
        ssg_set_mixer(step.sound_bits);
        EXPECT_EQ(reg(SSG_MIXER), step.held) << "poked " << int(step.poked) << " bits " << int(step.sound_bits);
    }
}

}  // namespace
