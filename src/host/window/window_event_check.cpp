#include "host/window/window_event_check.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

WindowEventCheck::WindowEventCheck(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        display_ = info.info.x11.display;
}

bool WindowEventCheck::pump_due(bool controller_open) {
    const bool due = !display_ || controller_open || ++asks_ >= kPumpEvery ||
                     XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) > 0;
    if (due) asks_ = 0;
    return due;
}
