#include "host/window/window_event_check.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <cerrno>
#include <ctime>
#include <thread>

WindowEventCheck::WindowEventCheck(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        display_ = info.info.x11.display;
}

void WindowEventCheck::sleep_until(std::chrono::steady_clock::time_point when) {
    slept_ = true;
    if (!display_) return std::this_thread::sleep_until(when);
    pollfd connection{ConnectionNumber(static_cast<Display*>(display_)), POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(when - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        const timespec wait{time_t(left.count() / 1'000'000'000), long(left.count() % 1'000'000'000)};
        // Once the connection has something to read, the rest is slept without watching it.
        const int ready = ppoll(&connection, readable_ ? 0 : 1, &wait, nullptr);
        if (ready == 0) return;
        if (ready > 0) readable_ = true;
        if (ready < 0 && errno != EINTR) return;
    }
}

bool WindowEventCheck::pump_due(bool controller_open) {
    Display* display = static_cast<Display*>(display_);
    // Without a sleep since the last ask (the machine catching up), the connection is read for events here.
    const bool due = !display || controller_open || ++asks_ >= kPumpEvery || readable_ || XQLength(display) > 0 ||
                     (!slept_ && XEventsQueued(display, QueuedAfterReading) > 0);
    if (due) asks_ = 0;
    slept_ = readable_ = false;
    return due;
}
