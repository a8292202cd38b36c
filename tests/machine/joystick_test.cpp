/*
 * Reads emulated joysticks through port I/O, by the FM board's ports 188h and 18Ah and by the
 * joystick board's own pair. The tests set stick states on the board object and expect them back
 * inverted from the ports. Without an FM board its ports must read FFh, and the joystick board
 * must answer at its configured base.
 */
#include <gtest/gtest.h>

#include "machine/fm_board.h"
#include "machine/joystick_board.h"
#include "machine/machine.h"

namespace {

using pc98::FmBoard;

void fm_write(pc98::Machine& m, uint8_t reg, uint8_t value) {
    // Bit 7 is the busy flag. A machine without the board reads FFh here and the loop would not
    // end, so call this only when the board is present.
    while (m.in(0x188) & 0x80) {}
    m.out(0x188, reg);
    while (m.in(0x188) & 0x80) {}
    m.out(0x18A, value);
}

uint8_t fm_read(pc98::Machine& m, uint8_t reg) {
    m.out(0x188, reg);
    return m.in(0x18A);
}

// The program's way: select the stick on port B, then read port A.
uint8_t fm_stick(pc98::Machine& m, uint8_t select) {
    fm_write(m, 0x0F, select);
    m.out(0x188, 0x0E);
    // A pressed line reads 0, so the inversion turns pressed into 1: 3Eh in the low six bits
    // becomes 01h.
    return uint8_t(~m.in(0x18A) & 0x3F);
}

pc98::MachineConfig with(pc98::JoystickHardware hw) {
    pc98::MachineConfig cfg;
    cfg.joystick = hw;
    return cfg;
}

TEST(FmBoard, JoysticksReadActiveLowThroughPortA) {
    pc98::Machine m;
    ASSERT_NE(m.fm_board(), nullptr);
    EXPECT_NE(m.in(0x188), 0xFF);  // the probe finds the board
    const uint8_t mixer = fm_read(m, 0x07);
    // Bit 7 makes port B an output for the select, and bit 6 clear keeps port A an input.
    fm_write(m, 0x07, uint8_t((mixer & 0x3F) | 0x80));
    EXPECT_EQ(fm_stick(m, 0x80), 0);  // nothing plugged: all lines idle
    EXPECT_EQ(fm_stick(m, 0xC0), 0);
    m.fm_board()->set_stick(0, FmBoard::kUp | FmBoard::kTrigger1);
    m.fm_board()->set_stick(1, FmBoard::kLeft | FmBoard::kTrigger2);
    EXPECT_EQ(fm_stick(m, 0x80), FmBoard::kUp | FmBoard::kTrigger1);
    EXPECT_EQ(fm_stick(m, 0xC0), FmBoard::kLeft | FmBoard::kTrigger2);
    m.fm_board()->set_stick(0, 0);
    EXPECT_EQ(fm_stick(m, 0x80), 0);
    EXPECT_EQ(fm_read(m, 0x07), (mixer & 0x3F) | 0x80);
}

TEST(FmBoard, AbsentBoardReadsFFh) {
    pc98::Machine m(with(pc98::JoystickHardware::None));
    EXPECT_EQ(m.fm_board(), nullptr);
    EXPECT_EQ(m.joystick_board(), nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.in(0x188), 0xFF);
    EXPECT_EQ(m.in(0x18A), 0xFF);
}

// The first write must raise bit 7 on p and clear it on p + 2, the second the reverse. Ports that
// both read FFh fail the first half.
bool board_answers(pc98::Machine& m, uint16_t p) {
    m.out(p, 0x40);
    const bool first = (m.in(p)&0x80) && !(m.in(uint16_t(p + 2)) & 0x80);
    m.out(p, 0x80);
    const bool second = !(m.in(p)&0x80) && (m.in(uint16_t(p + 2)) & 0x80);
    return first && second;
}

TEST(JoystickBoard, AnswersTheHandshakeAtItsBaseOnly) {
    pc98::MachineConfig cfg = with(pc98::JoystickHardware::Board);
    cfg.joystick_board_base = 0xE5E0;
    pc98::Machine m(cfg);
    EXPECT_FALSE(board_answers(m, 0xE3E0));
    EXPECT_TRUE(board_answers(m, 0xE5E0));
    EXPECT_FALSE(board_answers(m, 0xE7E0));
    pc98::Machine fm_only;
    EXPECT_FALSE(board_answers(fm_only, 0xE3E0));
}

TEST(JoystickBoard, ReadsBothPortsAfter30h) {
    pc98::Machine m(with(pc98::JoystickHardware::Board));
    const uint16_t p = 0xE3E0;
    m.joystick_board()->set_stick(0, FmBoard::kRight | FmBoard::kTrigger1);
    m.joystick_board()->set_stick(1, FmBoard::kDown);
    m.out(p, 0x30);
    EXPECT_EQ(~m.in(p)&0x3F, FmBoard::kRight | FmBoard::kTrigger1);
    m.out(p, 0x30);
    EXPECT_EQ(~m.in(uint16_t(p + 2)) & 0x3F, FmBoard::kDown);
}

}  // namespace
