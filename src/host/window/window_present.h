#pragma once
#include <SDL.h>

#include "host/display/compose.h"

namespace pc98 {
class Machine;
}

// The machine's picture in the window: composed only where the machine
// changed it, only the changed lines sent to the streaming texture, and
// presented only when something changed or the window asks to be redrawn.
class WindowPresenter {
public:
    // Takes the renderer and texture (the composed picture's size, RGB888,
    // streaming) and destroys them with itself.
    WindowPresenter(SDL_Renderer* renderer, SDL_Texture* texture);
    ~WindowPresenter();
    WindowPresenter(const WindowPresenter&) = delete;
    WindowPresenter& operator=(const WindowPresenter&) = delete;

    // Brings the window up to date; `redraw` presents even when the picture
    // is unchanged (the window was exposed, resized or toggled fullscreen).
    void show(const pc98::Machine& machine, bool redraw);
    // The picture last shown, as the composer gives it.
    const uint32_t* frame() const { return composer_.frame(); }

private:
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    const bool keeps_picture_;
    ScreenComposer composer_;
};
