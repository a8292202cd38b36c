#pragma once
// Host keys onto the PC-98 key table and the DOS keyboard buffer, for every
// front-end with a real keyboard. A key let go soon after going down stays
// down until kTapRetraces retraces after its press: the menus sense a few
// frames in a row and take ESC from the last one, so a quick tap is never
// lost.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

// Sets joystick `stick`'s lines (stick_lines bits, held = set) on whichever
// joystick hardware the machine has.
void set_stick_lines(pc98::Machine& machine, int stick, uint8_t lines);

class KeyHolder {
public:
    // The menus read three one-retrace frames and act on the last one.
    static constexpr uint64_t kTapRetraces = 4;

    // Once a retrace, before the host's events: releases keys let go too soon.
    void retrace(pc98::Machine& machine);
    void press(pc98::Machine& machine, uint8_t code, bool shifted);
    void release(pc98::Machine& machine, uint8_t code);
    // Every key let go at once (the host lost the focus).
    void release_all(pc98::Machine& machine);

private:
    uint64_t retraces_ = 0;
    std::array<uint64_t, 256> pressed_at_{};
    std::vector<uint8_t> deferred_releases_;
};
