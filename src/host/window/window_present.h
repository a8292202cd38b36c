#pragma once
#include <SDL.h>

#include <memory>
#include <vector>

#include "host/display/compose.h"
#include "host/display/screen_fit.h"
#include "host/display/sharp_scale.h"

namespace pc98 {
class Machine;
}

// The machine's picture in the window: composed only where the machine
// changed it, only the changed lines sent to the streaming texture, and
// presented only when something changed or the window asks to be redrawn.
// Fitting the window, the picture is scaled by the sharp scaler to the
// largest size of its proportions that the window holds, only the rows
// that changed, and put in the window as it is (no stretch by the renderer).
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
    // Fit the window (the sharp scaler), or the renderer's logical size
    // given at the start (a whole scale, or the 4:3 stretch).
    void set_fit(bool fit);

private:
    // The fitted picture: where it lies in the window, its scaler, its
    // pixels and its texture, made again when the window's size changes.
    struct Fitted {
        PictureRect rect;
        SharpScaler scaler;
        std::vector<uint32_t> pixels;
        SDL_Texture* texture;
    };
    // show() when fitting the window.
    void show_fitted(bool changed, bool redraw);
    // The fitted picture for the window's size now; true when made anew.
    bool fit_window();
    void drop_fitted();

    int logical_width_ = 0;
    int logical_height_ = 0;
    SDL_bool integer_scale_ = SDL_FALSE;
    bool fit_ = false;
    std::unique_ptr<Fitted> fitted_;
    SDL_Renderer* renderer_;
    SDL_Texture* texture_;
    const bool keeps_picture_;
    ScreenComposer composer_;
};
