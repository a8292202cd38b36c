#include "host/window/window_present.h"

#include "host/window/window_renderer.h"

namespace {

// run(first, end) for each run of lines the composer changed, top down.
template <typename Run>
void for_each_changed_run(const ScreenComposer& composer, Run run) {
    for (int y = 0; y < kComposeHeight;) {
        if (!composer.line_changed(y)) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < kComposeHeight && composer.line_changed(end)) ++end;
        run(y, end);
        y = end;
    }
}

}  // namespace

WindowPresenter::WindowPresenter(SDL_Renderer* renderer, SDL_Texture* texture)
    : renderer_(renderer), texture_(texture), keeps_picture_(renderer_keeps_picture(renderer)) {
    SDL_RenderGetLogicalSize(renderer_, &logical_width_, &logical_height_);
    integer_scale_ = SDL_RenderGetIntegerScale(renderer_);
}

WindowPresenter::~WindowPresenter() {
    drop_fitted();
    SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::set_fit(bool fit) {
    if (fit == fit_) return;
    fit_ = fit;
    if (fit) {
        // The renderer's pixels are the window's: the fitted picture goes in as it is.
        SDL_RenderSetLogicalSize(renderer_, 0, 0);
        SDL_RenderSetIntegerScale(renderer_, SDL_FALSE);
    } else {
        drop_fitted();
        SDL_RenderSetLogicalSize(renderer_, logical_width_, logical_height_);
        SDL_RenderSetIntegerScale(renderer_, integer_scale_);
    }
}

void WindowPresenter::drop_fitted() {
    if (fitted_) SDL_DestroyTexture(fitted_->texture);
    fitted_.reset();
}

bool WindowPresenter::fit_window() {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const PictureRect rect = fit_picture(width, height, logical_width_, logical_height_);
    if (fitted_ && fitted_->rect.x == rect.x && fitted_->rect.y == rect.y && fitted_->rect.w == rect.w &&
        fitted_->rect.h == rect.h)
        return false;
    drop_fitted();
    if (rect.w <= 0 || rect.h <= 0) return false;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, rect.w, rect.h);
    if (!texture) return false;
    fitted_ = std::make_unique<Fitted>(Fitted{rect, SharpScaler(kComposeWidth, kComposeHeight, rect.w, rect.h),
                                              std::vector<uint32_t>(size_t(rect.w) * size_t(rect.h)), texture});
    return true;
}

void WindowPresenter::show_fitted(bool changed, bool redraw) {
    const bool made = fit_window();
    if (!fitted_ || (!changed && !redraw && !made)) return;
    Fitted& f = *fitted_;
    const int pitch = f.rect.w * int(sizeof(uint32_t));
    // The output rows to scale again: every row of a new picture, else the
    // rows that the runs of changed lines reach.
    const auto refresh = [&](int first, int end, bool copy) {
        if (first >= end) return;
        f.scaler.scale_rows(composer_.frame(), f.pixels.data(), first, end);
        const SDL_Rect rows{0, first, f.rect.w, end - first};
        SDL_UpdateTexture(f.texture, &rows, f.pixels.data() + size_t(first) * size_t(f.rect.w), pitch);
        const SDL_Rect to{f.rect.x, f.rect.y + first, f.rect.w, end - first};
        if (copy) SDL_RenderCopy(renderer_, f.texture, &rows, &to);
    };
    const bool whole = redraw || made || !keeps_picture_;
    if (whole) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (made) {
        refresh(0, f.rect.h, false);
    } else if (changed) {
        for_each_changed_run(composer_, [&](int first, int end) {
            int first_row = 0, end_row = 0;
            f.scaler.rows_reached(first, end, first_row, end_row);
            refresh(first_row, end_row, !whole);
        });
    }
    if (whole) {
        const SDL_Rect to{f.rect.x, f.rect.y, f.rect.w, f.rect.h};
        SDL_RenderCopy(renderer_, f.texture, nullptr, &to);
    }
    SDL_RenderPresent(renderer_);
}

void WindowPresenter::show(const pc98::Machine& machine, bool redraw) {
    const bool changed = composer_.update(machine) > 0;
    if (fit_) return show_fitted(changed, redraw);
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
        for_each_changed_run(composer_, [&](int y, int end) {
            const SDL_Rect rows{0, y, kComposeWidth, end - y};
            SDL_UpdateTexture(texture_, &rows, composer_.frame() + y * kComposeWidth, kPitch);
            if (!whole) SDL_RenderCopy(renderer_, texture_, &rows, &rows);
        });
    }
    if (whole) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}
