#include "host/window/window_present.h"

#include "host/window/window_renderer.h"

WindowPresenter::WindowPresenter(SDL_Renderer* renderer, SDL_Texture* texture)
    : renderer_(renderer), texture_(texture), keeps_picture_(renderer_keeps_picture(renderer)) {}

WindowPresenter::~WindowPresenter() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::show(const pc98::Machine& machine, bool redraw) {
    const bool changed = composer_.update(machine) > 0;
    if (!changed && !redraw) return;  // a still screen: nothing to send, nothing to present
    // A renderer that keeps its picture redraws only the changed lines, where
    // each texture line lands on whole window lines (the texture filling the
    // logical size at a whole scale); otherwise the whole window is drawn,
    // borders cleared.
    int logical_width = 0, logical_height = 0;
    SDL_RenderGetLogicalSize(renderer_, &logical_width, &logical_height);
    const bool lines_in_place = keeps_picture_ && SDL_RenderGetIntegerScale(renderer_) &&
                                logical_width == kComposeWidth && logical_height == kComposeHeight;
    const bool whole = redraw || !lines_in_place;
    if (whole) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (changed) {
        // Each run of changed lines goes up in one texture update.
        constexpr int kPitch = kComposeWidth * int(sizeof(uint32_t));
        for (int y = 0; y < kComposeHeight;) {
            if (!composer_.line_changed(y)) {
                ++y;
                continue;
            }
            int end = y + 1;
            while (end < kComposeHeight && composer_.line_changed(end)) ++end;
            const SDL_Rect rows{0, y, kComposeWidth, end - y};
            SDL_UpdateTexture(texture_, &rows, composer_.frame() + y * kComposeWidth, kPitch);
            if (!whole) SDL_RenderCopy(renderer_, texture_, &rows, &rows);
            y = end;
        }
    }
    if (whole) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
