#pragma once
// The page's keyboard and game controllers, through the player's key map,
// onto the PC-98 key table, the DOS keyboard buffer and the joystick lines.
#include <array>
#include <cstdint>
#include <vector>

#include "host/common/key_holder.h"
#include "host/common/key_map.h"
#include "machine/machine.h"

class PageInput {
public:
    void set_bindings(std::vector<KeyBinding> bindings) { bindings_ = std::move(bindings); }

    // Once a retrace, before the events.
    void retrace(pc98::Machine& machine) { keys_.retrace(machine); }
    void key(pc98::Machine& machine, HostInput input, bool down, bool shifted);
    // The state of gamepad `slot` (0 or 1): its standard buttons as bits,
    // its left stick from -1 to 1; a pad that went away lets go of all.
    void pad(pc98::Machine& machine, int slot, bool connected, uint32_t buttons, double x, double y);
    // The on-screen touch control for PC-98 key `scan` held or let go, with
    // the same hold for taps as the keys.
    void touch(pc98::Machine& machine, uint8_t scan, bool down);
    // Every key and line let go (the page lost the focus).
    void release_all(pc98::Machine& machine);

private:
    const KeyTarget* target(HostInput input) const;

    std::vector<KeyBinding> bindings_;
    KeyHolder keys_;
    std::array<uint32_t, 2> pad_buttons_{};
};
