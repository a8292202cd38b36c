#pragma once
#include <SDL.h>

#include <chrono>

// The frame's sleep, and whether SDL's event pump has anything to take,
// asked before each pump: a pump of SDL on X costs about as much CPU as the
// frame's wake-up, most of it with nothing to take. On X the sleep watches
// the X connection, so that one call both sleeps and tells whether events
// came meanwhile; the pump runs when they did (or Xlib holds some already
// read) and otherwise every kPumpEvery asks, for what SDL gathers from
// elsewhere (controllers plugged in, signals that stop the program); with
// a controller open, and on any other display system, at every ask.
class WindowEventCheck {
public:
    static constexpr int kPumpEvery = 16;  // asks: 0.28 s at the retrace rate

    explicit WindowEventCheck(SDL_Window* window);
    // Sleeps until `when`.
    void sleep_until(std::chrono::steady_clock::time_point when);
    bool pump_due(bool controller_open);

private:
    void* display_ = nullptr;  // the X connection; none off X
    int asks_ = 0;             // since the last pump
    bool slept_ = false;       // since the last ask
    bool readable_ = false;    // the X connection, while sleeping since the last ask
};
