/*
 * Turns SDL's keyboard and controller events into presses on the machine's keys and joystick
 * lines. Names in the key map become host input numbers, and each event finds its target by
 * searching the bindings for that number. A pad slot remembers the buttons of its last update:
 * keys are sent only when a button changes, while the joystick lines are worked out afresh each
 * time.
 */
#include "host/window/window_input.h"

#include <cstdio>
#include <optional>
#include <sstream>
#include <string_view>

#include "host/common/key_codes.h"

namespace {

// Controller buttons share the host input numbers with SDL's key codes,
// which never have the top bit set.
constexpr HostInput kPadButton = 0x80000000u;
// SDL's axes run from -32768 to 32767, so the stick must go about 37% of the way; exactly 12000
// does not count yet.
constexpr int kAxisThreshold = 12000;

}  // namespace

HostResolver sdl_host_resolver() {
    return [](std::string_view name) -> std::optional<ResolvedHost> {
        if (name.substr(0, kPadButtonPrefix.size()) == kPadButtonPrefix) {
            // SDL wants a terminated string, which a string_view does not promise.
            const std::string button(name.substr(kPadButtonPrefix.size()));
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
            if (b == SDL_CONTROLLER_BUTTON_INVALID) return std::nullopt;
            // The top bit keeps buttons apart from keys: button 1 becomes 0x80000001.
            return ResolvedHost{kPadButton | HostInput(b), true};
        }
        const SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
        if (k == SDLK_UNKNOWN) return std::nullopt;
        return ResolvedHost{HostInput(k), false};
    };
}

std::vector<KeyBinding> load_window_key_map(const HostOptions& options) {
    const bool own = options.keys_config_path.empty();
    const std::string path = own ? user_key_map_path() : options.keys_config_path;
    std::vector<std::string> messages;
    std::vector<KeyBinding> map;
    // With no path, an empty text is read, which binds nothing and so leaves the built-in keys.
    if (path.empty()) {
        std::istringstream none;
        map = read_key_map(none, sdl_host_resolver(), messages);
    } else {
        map = load_key_map(path, own, sdl_host_resolver(), messages);
    }
    for (const std::string& m : messages) std::fprintf(stderr, "zoltrax: %s\n", m.c_str());
    return map;
}

WindowInput::WindowInput(std::vector<KeyBinding> bindings) : bindings_(std::move(bindings)) {}

WindowInput::~WindowInput() {
    for (auto& pad : pads_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
}

const KeyTarget* WindowInput::target(HostInput input) const {
    // The first binding of an input wins; a later one for the same input is never reached.
    for (const KeyBinding& b : bindings_)
        if (b.input == input) return &b.target;
    return nullptr;
}

void WindowInput::retrace(pc98::Machine& machine) { keys_.retrace(machine); }

void WindowInput::key(pc98::Machine& machine, const SDL_KeyboardEvent& k, bool down) {
    const KeyTarget* t = target(HostInput(k.keysym.sym));
    if (!t || t->kind != KeyTarget::Kind::Key) return;
    if (!down) return keys_.release(machine, t->code);
    // The host's auto-repeat is dropped, so a held key is pressed once.
    if (k.repeat) return;
    keys_.press(machine, t->code, k.keysym.mod & KMOD_SHIFT);
}

void WindowInput::release_all(pc98::Machine& machine) {
    keys_.release_all(machine);
    for (size_t i = 0; i < pads_.size(); ++i) {
        set_stick_lines(machine, int(i), 0);
        // A button still held now counts as newly pressed at the pad's next update, so its key
        // goes down again.
        pads_[i].buttons = 0;
    }
}

bool WindowInput::controller_open() const {
    for (const Pad& pad : pads_)
        if (pad.controller) return true;
    return false;
}

// Takes the first free slot, and gives up if the controller does not open there. With every slot
// taken the controller is ignored.
void WindowInput::open_pad(int device_index) {
    for (auto& pad : pads_) {
        if (pad.controller) continue;
        pad.controller = SDL_GameControllerOpen(device_index);
        if (pad.controller) pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad.controller));
        return;
    }
}

void WindowInput::close_pad(pc98::Machine& machine, SDL_JoystickID id) {
    for (size_t i = 0; i < pads_.size(); ++i) {
        Pad& pad = pads_[i];
        if (!pad.controller || pad.id != id) continue;
        SDL_GameControllerClose(pad.controller);
        // No button-up events can be counted on from a pad that is gone, so the keys it held are
        // let go from the remembered bits.
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
            const KeyTarget* t = target(kPadButton | HostInput(b));
            if ((pad.buttons >> b & 1) && t && t->kind == KeyTarget::Kind::Key) keys_.release(machine, t->code);
        }
        // Emptying the slot lets open_pad use it again.
        pad = Pad{};
        set_stick_lines(machine, int(i), 0);
    }
}

// The pad's buttons through the key map (by default the d-pad and A and B
// are the stick's directions and triggers, Start and Back the ESC and Q
// keys); its left stick moves the stick's directions too.
void WindowInput::update_pad(pc98::Machine& machine, size_t slot) {
    Pad& pad = pads_[slot];
    SDL_GameController* c = pad.controller;
    const int ax = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    const int ay = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    uint8_t lines = 0;
    // SDL's y axis grows downwards, so up is negative.
    if (ay < -kAxisThreshold) lines |= stick_lines::UP;
    if (ay > kAxisThreshold) lines |= stick_lines::DOWN;
    if (ax < -kAxisThreshold) lines |= stick_lines::LEFT;
    if (ax > kAxisThreshold) lines |= stick_lines::RIGHT;
    uint32_t buttons = 0;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
        const bool held = SDL_GameControllerGetButton(c, SDL_GameControllerButton(b)) != 0;
        if (held) buttons |= 1u << b;
        const KeyTarget* t = target(kPadButton | HostInput(b));
        if (!t) continue;
        if (t->kind == KeyTarget::Kind::StickLine && held) lines |= t->code;
        // Only a change reaches the key: with old bits 01 and new bits 11, button 0 sends nothing
        // and button 1 a press.
        if (t->kind == KeyTarget::Kind::Key && held != bool(pad.buttons >> b & 1)) {
            if (held)
                keys_.press(machine, t->code, false);
            else
                keys_.release(machine, t->code);
        }
    }
    pad.buttons = buttons;
    set_stick_lines(machine, int(slot), lines);
}

void WindowInput::pad_event(pc98::Machine& machine, const SDL_Event& event) {
    switch (event.type) {
    // Here `which` is a device index, but in the removal event it is the instance id that open_pad
    // stored.
    case SDL_CONTROLLERDEVICEADDED: open_pad(event.cdevice.which); break;
    case SDL_CONTROLLERDEVICEREMOVED: close_pad(machine, event.cdevice.which); break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        // Axis events keep `which` at the same place as button events, so one test serves both.
        // The event's own value is not used: update_pad reads the pad's whole state.
        for (size_t i = 0; i < pads_.size(); ++i)
            if (pads_[i].controller && pads_[i].id == event.cbutton.which) update_pad(machine, i);
        break;
    default: break;
    }
}
