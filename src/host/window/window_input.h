#pragma once
// The window's keyboard and game controllers, through the player's key map,
// onto the PC-98 key table, the DOS keyboard buffer and the joystick lines.
#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/common/host_options.h"
#include "host/common/key_holder.h"
#include "host/common/key_map.h"
#include "machine/machine.h"

class WindowInput {
public:
    explicit WindowInput(std::vector<KeyBinding> bindings);
    ~WindowInput();
    WindowInput(const WindowInput&) = delete;
    WindowInput& operator=(const WindowInput&) = delete;

    // Once a retrace, before the events: releases keys let go too soon.
    void retrace(pc98::Machine& machine);
    void key(pc98::Machine& machine, const SDL_KeyboardEvent& k, bool down);
    // Controller events: plugged in, pulled out, a button or axis moved.
    void pad_event(pc98::Machine& machine, const SDL_Event& event);
    // Every key and line let go (the window lost the focus).
    void release_all(pc98::Machine& machine);
    bool controller_open() const;

private:
    struct Pad {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        uint32_t buttons = 0;  // a bit for each SDL controller button held
    };

    const KeyTarget* target(HostInput input) const;
    void open_pad(int device_index);
    void close_pad(pc98::Machine& machine, SDL_JoystickID id);
    void update_pad(pc98::Machine& machine, size_t slot);

    std::vector<KeyBinding> bindings_;
    std::array<Pad, 2> pads_{};
    KeyHolder keys_;
};

// How SDL names host keys ("Z", "Left") and controller buttons ("Pad:a").
HostResolver sdl_host_resolver();

// The key map the options name, or the user's own (made on first start);
// what is wrong with it is said on standard error.
std::vector<KeyBinding> load_window_key_map(const HostOptions& options);
