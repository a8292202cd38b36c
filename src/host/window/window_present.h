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
// changed it, and presented only when something changed or the window asks
// to be redrawn. At a whole scale, and fitting the window, the picture is
// scaled at the window's own size (the sharp scaler, which at a whole scale
// repeats pixels), only the areas that changed, so that nothing is
// stretched on the way. Where SDL's software renderer was chosen they are
// scaled straight into the window's own picture and only those areas are
// sent to the display; on an accelerated renderer, into a texture of the
// scaled size put in the window 1:1. The 4:3 stretch goes through the
// renderer's logical size.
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
    // The picture at the window's size: where it lies in the window, its
    // scaler, and its texture (none on the window's own picture), made
    // again when the window's size changes.
    struct Scaled {
        PictureRect rect;
        SharpScaler scaler;
        SDL_Texture* texture;
    };
    bool stretched() const { return !fit_ && !integer_scale_; }
    // The renderer's logical size for the way the picture goes up now.
    void apply_logical_size();
    // show() by the way the picture goes up.
    void show_stretched(bool changed, bool redraw);
    void show_scaled(bool changed, bool redraw);
    void draw_on_surface(SDL_Surface& surface, bool changed, bool whole);
    void draw_on_texture(bool changed, bool whole);
    // The scaled picture for an output of width x height, its whole-scale
    // rows written by streaming stores or not; true when made anew.
    bool place_picture(int width, int height, bool streaming);
    void drop_scaled();
    // run(area) for each area of the scaled picture that the areas the
    // composer changed reach.
    template <typename Run>
    void for_each_changed_area(Run run) const;

    int logical_width_ = 0;
    int logical_height_ = 0;
    SDL_bool integer_scale_ = SDL_FALSE;
    bool fit_ = false;
    std::unique_ptr<Scaled> scaled_;
    SDL_Renderer* renderer_;  // none when drawing on the window's own picture
    SDL_Texture* texture_;    // the composed picture, for the 4:3 stretch
    SDL_Window* window_;
    std::vector<PictureRect> areas_;      // of the composed picture, changed by the last update
    std::vector<SDL_Rect> rects_sent_;    // the window's areas sent to the display by one show()
    std::vector<uint32_t> convert_line_;  // one scaled row, for a window picture not in RGB888
    ScreenComposer composer_;
};
