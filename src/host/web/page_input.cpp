#include "host/web/page_input.h"

#include "host/web/dom_keys.h"

namespace {
// How far the left stick goes before it moves the joystick: as the window's.
constexpr double kAxisThreshold = 12000.0 / 32767.0;
}  // namespace

const KeyTarget* PageInput::target(HostInput input) const {
    for (const KeyBinding& b : bindings_)
        if (b.input == input) return &b.target;
    return nullptr;
}

void PageInput::key(pc98::Machine& machine, HostInput input, bool down, bool shifted) {
    const KeyTarget* t = target(input);
    if (!t || t->kind != KeyTarget::Kind::Key) return;
    if (down)
        keys_.press(machine, t->code, shifted);
    else
        keys_.release(machine, t->code);
}

void PageInput::touch(pc98::Machine& machine, uint8_t scan, bool down) {
    if (down)
        keys_.press(machine, scan, false);
    else
        keys_.release(machine, scan);
}

// The pad's buttons through the key map (by default the d-pad and A and B
// are the stick's directions and triggers, Start and Back the ESC and Q
// keys); its left stick moves the stick's directions too.
void PageInput::pad(pc98::Machine& machine, int slot, bool connected, uint32_t buttons, double x, double y) {
    if (slot < 0 || slot >= int(pad_buttons_.size())) return;
    if (!connected) buttons = 0, x = 0, y = 0;
    uint8_t lines = 0;
    if (y < -kAxisThreshold) lines |= stick_lines::UP;
    if (y > kAxisThreshold) lines |= stick_lines::DOWN;
    if (x < -kAxisThreshold) lines |= stick_lines::LEFT;
    if (x > kAxisThreshold) lines |= stick_lines::RIGHT;
    uint32_t& was = pad_buttons_[size_t(slot)];
    for (int b = 0; b < kPadButtons; ++b) {
        const bool held = (buttons >> b & 1) != 0;
        const KeyTarget* t = target(pad_button_input(b));
        if (!t) continue;
        if (t->kind == KeyTarget::Kind::StickLine && held) lines |= t->code;
        if (t->kind == KeyTarget::Kind::Key && held != bool(was >> b & 1)) {
            if (held)
                keys_.press(machine, t->code, false);
            else
                keys_.release(machine, t->code);
        }
    }
    was = buttons;
    set_stick_lines(machine, slot, lines);
}

void PageInput::release_all(pc98::Machine& machine) {
    keys_.release_all(machine);
    for (size_t i = 0; i < pad_buttons_.size(); ++i) {
        pad_buttons_[i] = 0;
        set_stick_lines(machine, int(i), 0);
    }
}
