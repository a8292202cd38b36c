// A game controller on the window's joystick lines, without a real pad:
// SDL's virtual controller is plugged in, pressed and pulled out while the
// window runs under a virtual X server, and the FM board's port A (read as
// the program reads it) and the key table must follow. Exit 0 when they do.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "dos/dos_machine.h"
#include "host/common/key_codes.h"
#include "host/monitor/harness.h"
#include "host/window/window_event_check.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "window_check.h"

namespace {

WindowCheck check("window_pad_check");

// Joystick 1 through the SSG: register 0Fh selects it, port A (0Eh) gives
// its lines active-low; complemented and kept to bits 0-5.
uint8_t stick1(pc98::Machine& m) {
    m.out(0x188, 0x0F);
    m.out(0x18A, 0x80);
    m.out(0x188, 0x0E);
    return uint8_t(~m.in(0x18A) & 0x3F);
}

}  // namespace

int main() {
    HostOptions options;
    Harness harness(options);
    pc98::DosMachine machine;  // virtual time: the window pumps its events at each retrace
    const auto window = check.open_window(machine, harness, options);
    if (!window) return 1;
    run_ticks(machine, 2);
    check.expect(stick1(machine) == 0, "lines are not idle before any pad");

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        std::fprintf(stderr, "window_pad_check: no virtual joystick: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Joystick* pad = SDL_JoystickOpen(index);
    // Plugged in: the window opens it as a controller at SDL's next pump,
    // which comes without X events within WindowEventCheck::kPumpEvery retraces.
    run_ticks(machine, WindowEventCheck::kPumpEvery + 2);

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    run_ticks(machine, 3);
    check.expect(stick1(machine) == 0x11, "A and up do not give trigger 1 and up");

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 30000);
    run_ticks(machine, 3);
    check.expect(stick1(machine) == 0x28, "B and the stick right do not give trigger 2 and right");

    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 1);
    run_ticks(machine, 3);
    check.expect(machine.keyboard().key_down(key_codes::ESC), "Start does not hold ESC");
    SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_START, 0);
    run_ticks(machine, 4);
    check.expect(!machine.keyboard().key_down(key_codes::ESC), "ESC stays down after Start is let go");

    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    run_ticks(machine, 3);  // pulled out: the lines go idle
    check.expect(stick1(machine) == 0, "lines are not idle after the pad is pulled out");

    return check.finish("the pad drives the joystick lines");
}
