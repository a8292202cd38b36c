/*
 * Checks how the game finds joystick hardware and turns stick lines into input bits, on emulated
 * machines fitted with none, an FM board's sticks or a separate interface board. The tests set
 * lines on the emulated boards, run joystick_detect and then input_poll, and read the results from
 * globals such as fm_joystick_on, joy_board_port, input_bits and input_bits2. Those globals
 * outlive a machine, so each test calls game_reset and builds its own machine before detecting.
 */
#include <gtest/gtest.h>

#include "dos/dos_machine.h"
#include "fm/fm_access.h"
#include "input/input.h"
#include "machine/fm_board.h"
#include "machine/joystick_board.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "shell/game_reset.h"

namespace {

using pc98::FmBoard;
using pc98::JoystickHardware;

pc98::DosMachineConfig with_joystick(JoystickHardware hardware, uint16_t board_base = 0xE3E0) {
    pc98::DosMachineConfig config;
    config.joystick = hardware;
    config.joystick_board_base = board_base;
    return config;
}

// Stick lines (as the host gives them) and the bits they set.
struct LineCase {
    uint8_t lines;
    InputBits bits;
};
// Shared by the FM and interface board tests, so both paths must give the same bits for the same
// lines. The last row holds four lines at once to show that they are translated independently.
constexpr LineCase kLineCases[] = {
    {0, 0},
    {FmBoard::kUp, IN_UP},
    {FmBoard::kDown, IN_DOWN},
    {FmBoard::kLeft, IN_LEFT},
    {FmBoard::kRight, IN_RIGHT},
    {FmBoard::kTrigger1, IN_ACCEL},
    {FmBoard::kTrigger2, IN_BRAKE},
    {FmBoard::kUp | FmBoard::kLeft | FmBoard::kTrigger1 | FmBoard::kTrigger2, IN_UP | IN_LEFT | IN_ACCEL | IN_BRAKE},
};

TEST(JoystickSensing, NoHardwareGivesOnlyKeys) {
    game_reset();
    pc98::DosMachine machine(with_joystick(JoystickHardware::None));
    EXPECT_EQ(joystick_detect(JOY_PROBE_FM), JOY_NONE);
    EXPECT_EQ(fm_joystick_on, 0);
    EXPECT_EQ(joy_board_port, 0);
    machine.keyboard().set_key(0x29, true);
    input_poll();
    EXPECT_EQ(input_bits, IN_ACCEL);
    EXPECT_EQ(input_bits2, 0);
}

TEST(JoystickSensing, FmBoardSticksFeedBothWords) {
    game_reset();
    pc98::DosMachine machine(with_joystick(JoystickHardware::Fm));
    // Mixer bits 0-5 must survive the set-up.
    machine.out(0x188, 0x07);
    // 6Dh has 01 in bits 7-6, the reverse of what detection must leave, and 2Dh in bits 0-5. The
    // expected ADh is 80h | 2Dh, so it proves both that the directions were written and that the
    // low bits were kept.
    machine.out(0x18A, 0x6D);
    ASSERT_EQ(joystick_detect(JOY_PROBE_FM), JOY_FM_BOARD);
    EXPECT_EQ(fm_joystick_on, 1);
    EXPECT_EQ(joy_board_port, 0);
    EXPECT_EQ(machine.fm_board()->reg(0x07), 0xAD);  // port B output, port A input
    EXPECT_EQ(fm_read(0x07), 0xAD);

    // Each case goes through one stick while the other is idle, so a line leaking into the wrong
    // word fails. The second poll also shows that stick 1's old bits are replaced, not kept.
    for (const LineCase& c : kLineCases) {
        machine.fm_board()->set_stick(0, c.lines);
        machine.fm_board()->set_stick(1, 0);
        input_poll();
        EXPECT_EQ(input_bits, c.bits) << "stick 1 lines " << int(c.lines);
        EXPECT_EQ(input_bits2, 0);
        machine.fm_board()->set_stick(0, 0);
        machine.fm_board()->set_stick(1, c.lines);
        input_poll();
        EXPECT_EQ(input_bits, 0);
        EXPECT_EQ(input_bits2, c.bits) << "stick 2 lines " << int(c.lines);
    }
    // Keys join the stick; input_add_keys keeps the stick's bits.
    machine.fm_board()->set_stick(0, FmBoard::kRight);
    machine.keyboard().set_key(0x3A, true);
    input_poll();
    EXPECT_EQ(input_bits, IN_UP | IN_RIGHT);
    machine.keyboard().set_key(0x3A, false);
    machine.keyboard().set_key(0x2A, true);
    // The up key is released by now, yet IN_UP must stay: this call only adds the X key's IN_BRAKE
    // to what the last poll left.
    input_add_keys();
    EXPECT_EQ(input_bits, IN_UP | IN_RIGHT | IN_BRAKE);
}

TEST(JoystickSensing, FmBoardCanBeRefusedOrAssumed) {
    game_reset();
    pc98::DosMachine machine(with_joystick(JoystickHardware::Fm));
    const uint8_t mixer = machine.fm_board()->reg(0x07);
    EXPECT_EQ(joystick_detect(JOY_NO_FM), JOY_NONE);
    EXPECT_EQ(fm_joystick_on, 0);
    EXPECT_EQ(machine.fm_board()->reg(0x07), mixer);  // not touched
    // The same machine was refused just before, so a refusal must not stick.
    EXPECT_EQ(joystick_detect(JOY_ASSUME_FM), JOY_FM_BOARD);
    EXPECT_EQ(fm_joystick_on, 1);
}

TEST(JoystickSensing, InterfaceBoardStopsTheFmProbe) {
    for (uint16_t base : {uint16_t(0xE3E0), uint16_t(0xE5E0), uint16_t(0xE7E0)}) {
        game_reset();
        pc98::DosMachine machine(with_joystick(JoystickHardware::Board, base));
        // A decoy: if a poll read the FM board as well, IN_DOWN would turn up in the cases below.
        machine.fm_board()->set_stick(0, FmBoard::kDown);  // never read
        machine.out(0x188, 0x07);
        machine.out(0x18A, 0x3F);
        ASSERT_EQ(joystick_detect(JOY_PROBE_FM), JOY_PORT_BOARD) << std::hex << base;
        EXPECT_EQ(joy_board_port, base);
        EXPECT_EQ(fm_joystick_on, 0);
        // The FM set-up would have turned 3Fh into BFh, as bit 7 gets set there.
        EXPECT_EQ(machine.fm_board()->reg(0x07), 0x3F);  // the FM board is left alone

        for (const LineCase& c : kLineCases) {
            // Unlike the FM sticks, both ports feed the first word, and input_bits2 stays 0.
            for (int port = 0; port < 2; ++port) {
                machine.joystick_board()->set_stick(port, c.lines);
                machine.joystick_board()->set_stick(1 - port, 0);
                input_poll();
                EXPECT_EQ(input_bits, c.bits) << "port " << port << " lines " << int(c.lines);
                EXPECT_EQ(input_bits2, 0);
            }
        }
        machine.joystick_board()->set_stick(0, FmBoard::kLeft);
        machine.joystick_board()->set_stick(1, FmBoard::kTrigger1);
        input_poll();
        EXPECT_EQ(input_bits, IN_LEFT | IN_ACCEL);
    }
}

TEST(JoystickSensing, InterruptStateIsKeptAcrossStickReads) {
    game_reset();
    pc98::DosMachine machine(with_joystick(JoystickHardware::Fm));
    // Starting enabled catches code that leaves interrupts off; starting disabled catches code
    // that turns them on regardless of how it found them.
    for (bool enabled : {true, false}) {
        machine.set_interrupts_enabled(enabled);
        joystick_detect(JOY_PROBE_FM);
        EXPECT_EQ(machine.interrupts_enabled(), enabled);
        input_poll();
        EXPECT_EQ(machine.interrupts_enabled(), enabled);
    }
}

}  // namespace
