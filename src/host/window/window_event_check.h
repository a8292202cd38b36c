#pragma once
#include <SDL.h>

// Whether SDL's event pump has anything to take, asked before each pump:
// a pump of SDL on X costs about as much CPU as the frame's wake-up, most
// of it with nothing to take. On X the pump runs when the X connection has
// events (read without waiting, queued or arrived) and otherwise every
// kPumpEvery asks, for what SDL gathers from elsewhere (controllers plugged
// in, signals that stop the program); with a controller open, and on any
// other display system, at every ask.
class WindowEventCheck {
public:
    static constexpr int kPumpEvery = 16;  // asks: 0.28 s at the retrace rate

    explicit WindowEventCheck(SDL_Window* window);
    bool pump_due(bool controller_open);

private:
    void* display_ = nullptr;  // the X connection; none off X
    int asks_ = 0;             // since the last pump
};
