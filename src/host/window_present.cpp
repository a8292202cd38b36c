#include "host/window_present.h"

WindowPresenter::~WindowPresenter() {
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::show(const pc98::Machine& machine, bool redraw) {
    if (composer_.update(machine) > 0) {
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
            y = end;
        }
    } else if (!redraw) {
        return;  // a still screen: nothing to send, nothing to present
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
