/*
 * Passes host key events to the machine's keyboard and holds back the release of a key that was
 * down too briefly. It counts retraces, notes the count at each press, and lets retrace() carry
 * out the waiting releases once they are due.
 */
#include "host/common/key_holder.h"

#include <algorithm>

#include "host/common/key_codes.h"
#include "machine/fm_board.h"
#include "machine/joystick_board.h"
#include "machine/keyboard.h"

void set_stick_lines(pc98::Machine& machine, int stick, uint8_t lines) {
    if (pc98::FmBoard* fm = machine.fm_board()) fm->set_stick(stick, lines);
    if (pc98::JoystickBoard* board = machine.joystick_board()) board->set_stick(stick, lines);
}

void KeyHolder::retrace(pc98::Machine& machine) {
    ++retraces_;
    for (size_t i = 0; i < deferred_releases_.size();) {
        const uint8_t code = deferred_releases_[i];
        // A key pressed at count 10 and let go at 12 is released when the count reaches 14.
        if (retraces_ - pressed_at_[code] >= kTapRetraces) {
            machine.keyboard().set_key(code, false);
            deferred_releases_.erase(deferred_releases_.begin() + long(i));
        } else {
            // Step on only when nothing was erased; erasing moves the next entry into this place.
            ++i;
        }
    }
}

void KeyHolder::press(pc98::Machine& machine, uint8_t code, bool shifted) {
    auto deferred = std::find(deferred_releases_.begin(), deferred_releases_.end(), code);
    // Drop the release left from an earlier tap, or it would let go of the key while it is held
    // again.
    if (deferred != deferred_releases_.end()) deferred_releases_.erase(deferred);
    machine.keyboard().set_key(code, true);
    pressed_at_[code] = retraces_;
    if (const auto c = key_codes::dos_char(code, shifted)) machine.keyboard().push_char(*c);
}

void KeyHolder::release(pc98::Machine& machine, uint8_t code) {
    if (retraces_ - pressed_at_[code] >= kTapRetraces) return machine.keyboard().set_key(code, false);
    // A code waits in the list once at most, which is why press() need erase only one entry.
    if (std::find(deferred_releases_.begin(), deferred_releases_.end(), code) == deferred_releases_.end())
        deferred_releases_.push_back(code);
}

void KeyHolder::release_all(pc98::Machine& machine) {
    machine.keyboard().release_all();
    deferred_releases_.clear();
}
